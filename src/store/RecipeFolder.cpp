#include "cuvo/store/RecipeFolder.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/UniqueFd.h"
#include "cuvo/platform/Uuid.h"
#include "cuvo/store/FolderName.h"
#include "cuvo/store/SchemaRecipe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cuvo::store {

namespace {

namespace fs = std::filesystem;

constexpr auto recipeFileName = "recipe.json";
constexpr auto photoFileName = "full.jpg";
// Hidden, so that recipe managers and sync clients pass over a save in progress.
constexpr std::string_view temporaryPrefix = ".cuvo-save-";
// A save takes moments; a temporary folder this old was left by one that was interrupted.
constexpr auto abandonedAfter = std::chrono::hours(24);
// "Name (2)" up to "Name (9999)", then the save gives up rather than probing forever.
constexpr int maximumNameNumber = 9999;
// A picture that is not JPEG is re-encoded at most this large: more than any screen shows of a
// recipe's photo, and small enough for a synced folder.
constexpr int largestPhotoSide = 4096;
// recipe.json files larger than this are not read by list(): no recipe is that long.
constexpr std::uintmax_t largestRecipeFile = 8 * 1024 * 1024;

// Why a step of a save failed: an error number, or a cause in words.
struct SaveFailure {
    int error = 0;
    std::string cause;
};

std::string sentence(const fs::path& root, const SaveFailure& failure) {
    const std::string folder = root.string();
    std::string cause = failure.cause;
    switch (cause.empty() ? failure.error : 0) {
    case 0:
        break;
    case EROFS:
        cause = "the folder " + folder + " is read-only";
        break;
    case EACCES:
    case EPERM:
        cause = "you have no permission to write in the folder " + folder;
        break;
    case ENOSPC:
        cause = "the disk that holds the folder " + folder + " is full";
        break;
    case EDQUOT:
        cause = "your disk quota for the folder " + folder + " is used up";
        break;
    case EFBIG:
        cause = "the recipe's files are too large for the folder " + folder;
        break;
    case ENOTDIR:
    case EEXIST:
        cause = folder + " is not a folder";
        break;
    default: {
        std::string message = platform::SystemError::message(failure.error);
        if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z')
            message[0] = static_cast<char>(message[0] - 'A' + 'a');
        cause = "writing in the folder " + folder + " failed (" + message + ")";
    }
    }
    return "Couldn’t save the recipe: " + cause + ".";
}

void check(bool succeeded) {
    if (!succeeded)
        throw SaveFailure{errno, {}};
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw SaveFailure{errno, {}};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Writes a new file in `folder` and flushes it to the disk.
void writeFile(int folder, const char* name, std::string_view bytes) {
    platform::UniqueFd file(
        ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    check(bool(file));
    writeAll(file.get(), bytes);
    check(::fsync(file.get()) == 0);
    // Some network file systems report a failed write only when the file is closed.
    check(::close(file.release()) == 0);
}

// Flushes a folder's entries to the disk; file systems that cannot do that for folders say so
// with EINVAL, and then there is nothing more to do.
void syncFolder(int folder) {
    check(::fsync(folder) == 0 || errno == EINVAL);
}

platform::UniqueFd openFolder(int at, const char* name) {
    return platform::UniqueFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

// The photo file of the draft: its JPEG bytes, another picture as JPEG, or nothing.
std::optional<std::string> photoFile(const model::RecipeDraft& draft) {
    if (!draft.imageData || draft.imageData->empty())
        return std::nullopt;
    const std::string& data = *draft.imageData;
    // A JPEG is kept as it is only within the pixel bound of any decoded picture: a file of a few
    // hundred bytes can declare a picture no reader of the folder could open. Past it, decoding
    // refuses it too, and the recipe is kept without a photo.
    if (platform::UTType::ofFile(data) == platform::UTType::jpeg)
        if (const auto size = platform::ImageCodec::headerSize(data);
            size &&
            std::int64_t{size->width} * size->height <= platform::ImageCodec::maximumPixelCount)
            return data;
    return document::ImageProcessing::reencodedJpeg(data, largestPhotoSide);
}

std::string numberedName(const std::string& name, int number) {
    return number == 1 ? name : name + " (" + std::to_string(number) + ")";
}

// Moves the folder `from` to the name `to` in the same folder unless something already has that
// name. 0 when done, else the error (EEXIST: the name is taken).
int moveWithoutReplacing(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without that kind of rename (NFS, some FUSE file systems): claim the name with
    // an empty folder, which only one mkdir can make, then move over it; a rename replaces a
    // folder only when it is empty, so whatever another program put there stays.
    if (::mkdirat(folder, to.c_str(), 0700) != 0)
        return errno;
    if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlinkat(folder, to.c_str(), AT_REMOVEDIR);
    return error == ENOTEMPTY ? EEXIST : error;
}

// Removes what interrupted saves left in the root long ago; a save in progress is never that old.
void removeAbandonedSaves(const fs::path& root) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entries(root, error), end; !error && entries != end;
         entries.increment(error)) {
        const fs::path& path = entries->path();
        if (!path.filename().string().starts_with(temporaryPrefix))
            continue;
        std::error_code ignored;
        if (!entries->is_directory(ignored) || entries->is_symlink(ignored))
            continue;
        const auto modified = fs::last_write_time(path, ignored);
        if (!ignored && now - modified > abandonedAfter)
            fs::remove_all(path, ignored);
    }
}

fs::path absoluteRoot(const fs::path& root) {
    std::error_code error;
    fs::path result = fs::absolute(root, error);
    if (error)
        result = root;
    result = result.lexically_normal();
    if (!result.has_filename() && result.has_relative_path())
        result = result.parent_path();
    return result;
}

// The recipe in one sub-folder of the root; nothing when it holds no recipe that reads.
struct ListedRecipe {
    SavedRecipe recipe;
    std::optional<std::chrono::system_clock::time_point> created;
    fs::file_time_type modified;
};

std::optional<ListedRecipe> listedRecipe(const fs::directory_entry& entry) {
    std::error_code error;
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || !entry.is_directory(error) || entry.is_symlink(error))
        return std::nullopt;
    const fs::path file = entry.path() / recipeFileName;
    const auto size = fs::file_size(file, error);
    if (error || size > largestRecipeFile || !fs::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text(size, '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    const auto json = platform::Json::parse(text);
    if (!json || !json->asObject())
        return std::nullopt;
    ListedRecipe listed;
    listed.recipe.folder = entry.path();
    listed.recipe.title = name;
    if (const auto* title = json->member("name"); title && title->asString())
        if (!platform::Text::trimmed(*title->asString()).empty())
            listed.recipe.title = *title->asString();
    if (const auto* created = json->member("dateCreated"); created && created->asString()) {
        listed.recipe.dateCreated = *created->asString();
        listed.created = SchemaRecipe::parseDateTime(listed.recipe.dateCreated);
    }
    listed.modified = entry.last_write_time(error);
    return listed;
}

} // namespace

RecipeFolder::RecipeFolder(std::filesystem::path root) : root_(absoluteRoot(root)) {}

SavedRecipe RecipeFolder::save(const model::RecipeDraft& draft,
                               std::chrono::system_clock::time_point created) const {
    // A page with no recipe ("Router admin") read as a draft has a title and nothing to cook.
    if (draft.ingredients.empty() && draft.steps.empty())
        throw model::RecipeImportError::noRecipeFound();
    const std::optional<std::string> photo = photoFile(draft);
    const std::string dateCreated = SchemaRecipe::dateTime(created);
    const std::string recipe = SchemaRecipe::json(draft, created, photo.has_value()) + "\n";
    const std::string name = FolderName::forTitle(draft.title);

    std::error_code error;
    fs::create_directories(root_, error);
    if (error)
        throw SaveError(sentence(root_, {error.value(), {}}));
    const platform::UniqueFd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root)
        throw SaveError(sentence(root_, {errno, {}}));
    removeAbandonedSaves(root_);

    const std::string temporaryName = std::string(temporaryPrefix) + platform::Uuid().string();
    if (::mkdirat(root.get(), temporaryName.c_str(), 0777) != 0)
        throw SaveError(sentence(root_, {errno, {}}));
    auto removeTemporary = [&] {
        std::error_code ignored;
        fs::remove_all(root_ / temporaryName, ignored);
    };
    try {
        {
            const platform::UniqueFd folder = openFolder(root.get(), temporaryName.c_str());
            check(bool(folder));
            writeFile(folder.get(), recipeFileName, recipe);
            if (photo)
                writeFile(folder.get(), photoFileName, *photo);
            syncFolder(folder.get());
        }
        for (int number = 1; number <= maximumNameNumber; ++number) {
            const std::string candidate = numberedName(name, number);
            const int moved = moveWithoutReplacing(root.get(), temporaryName, candidate);
            if (moved == EEXIST)
                continue;
            if (moved != 0)
                throw SaveFailure{moved, {}};
            // The recipe is complete in its folder now. Should the root's new entry not reach
            // the disk, a crash could still lose it, but there is nothing left to do about that.
            ::fsync(root.get());
            const bool untitled = platform::Text::trimmed(draft.title).empty();
            return SavedRecipe{untitled ? candidate : draft.title, root_ / candidate, dateCreated};
        }
        throw SaveFailure{0, "the folder " + root_.string() + " already holds " +
                                 std::to_string(maximumNameNumber) + " recipes named “" + name +
                                 "”"};
    } catch (const SaveFailure& failure) {
        removeTemporary();
        throw SaveError(sentence(root_, failure));
    } catch (...) {
        removeTemporary();
        throw;
    }
}

std::vector<SavedRecipe> RecipeFolder::list() const {
    std::vector<ListedRecipe> listed;
    std::error_code error;
    for (fs::directory_iterator entries(root_, error), end; !error && entries != end;
         entries.increment(error))
        if (auto recipe = listedRecipe(*entries))
            listed.push_back(std::move(*recipe));
    // A recipe without a readable date counts as made when its folder last changed.
    auto when = [](const ListedRecipe& recipe) {
        return recipe.created ? *recipe.created
                              : std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                    fs::file_time_type::clock::to_sys(recipe.modified));
    };
    std::sort(listed.begin(), listed.end(), [&](const ListedRecipe& a, const ListedRecipe& b) {
        const auto aWhen = when(a);
        const auto bWhen = when(b);
        if (aWhen != bWhen)
            return aWhen > bWhen;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.recipe.folder < b.recipe.folder;
    });
    std::vector<SavedRecipe> recipes;
    recipes.reserve(listed.size());
    for (auto& recipe : listed)
        recipes.push_back(std::move(recipe.recipe));
    return recipes;
}

} // namespace cuvo::store
