#include "cuvo/import/HandoffReceipt.h"

#include "cuvo/platform/Digest.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cuvo::import {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view receiptSuffix = ".receipt";
constexpr std::string_view withdrawalSuffix = ".withdrawn";

fs::path named(const fs::path& folder, std::string_view link, std::string_view suffix) {
    return folder / (platform::Digest::sha256(link) + std::string(suffix));
}

// Whether the file at `path` is a plain file of ours, younger than the lifetime.
bool isFresh(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    const auto written = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
    const auto age = std::chrono::system_clock::now() - written;
    return age < HandoffReceipt::lifetime && age > -HandoffReceipt::lifetime;
}

// Receipts and withdrawals of handoffs whose receiver never came.
void removeStale(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        const std::string extension = path.extension().string();
        if ((extension == receiptSuffix || extension == withdrawalSuffix) && !isFresh(path))
            ::unlink(path.c_str());
    }
}

} // namespace

std::optional<HandoffReceipt> HandoffReceipt::issue(std::string_view link, const fs::path& folder) {
    removeStale(folder);
    const fs::path receipt = named(folder, link, receiptSuffix);
    // A withdrawal of the same draft saved before must not cancel this Save.
    ::unlink(named(folder, link, withdrawalSuffix).c_str());
    const platform::UniqueFd file(
        ::open(receipt.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file)
        return std::nullopt;
    return HandoffReceipt(receipt);
}

bool HandoffReceipt::withdraw() {
    fs::path withdrawal = receipt_;
    withdrawal.replace_extension(withdrawalSuffix);
    // The receiver claims by removing the receipt: if it is gone, the receiver has it.
    return std::rename(receipt_.c_str(), withdrawal.c_str()) == 0;
}

HandoffReceipt::Claim HandoffReceipt::claim(std::string_view link, const fs::path& folder) {
    const fs::path receipt = named(folder, link, receiptSuffix);
    const bool fresh = isFresh(receipt);
    if (::unlink(receipt.c_str()) == 0)
        return fresh ? Claim::fromSheet : Claim::none;
    const fs::path withdrawal = named(folder, link, withdrawalSuffix);
    const bool withdrawnNow = isFresh(withdrawal);
    if (::unlink(withdrawal.c_str()) == 0 && withdrawnNow)
        return Claim::withdrawn;
    return Claim::none;
}

} // namespace cuvo::import
