#pragma once

// The recipe folder that recipe managers read: one folder per recipe, named after its title,
// holding recipe.json (a schema.org Recipe) and full.jpg when the recipe has a photo.

#include "cuvo/model/RecipeDraft.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace cuvo::store {

struct SavedRecipe {
    std::string title;
    std::filesystem::path folder; // absolute
    std::string dateCreated;      // as written in recipe.json; empty when it has none
};

// Saving failed; what() is a sentence for the user naming the recipe folder and the cause:
// "Couldn’t save the recipe: the folder /x is read-only."
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecipeFolder {
public:
    // A relative `root` is taken from the current folder, now.
    explicit RecipeFolder(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // Writes the draft's folder and returns it; creates the root (and its parents) when missing.
    // Everything is written into a hidden temporary folder inside the root (which recipe
    // managers and sync clients skip), files and folder are flushed to the disk, and the folder
    // is then renamed into place without ever replacing an existing one, even in a race with
    // another save: "Lemon Tart", then "Lemon Tart (2)", "(3)", … On any failure the temporary
    // folder is removed and SaveError thrown: nothing half-written stays. `full.jpg` is written
    // when the draft has image data: JPEG bytes as they are, any other picture re-encoded as
    // JPEG; bytes that do not decode are dropped and the recipe is saved without them.
    // Temporary folders that an interrupted save left behind more than a day ago are removed.
    // A draft with neither ingredients nor steps is no recipe: it is not stored, and
    // model::RecipeImportError::noRecipeFound is thrown before anything is written.
    SavedRecipe
    save(const model::RecipeDraft& draft,
         std::chrono::system_clock::time_point created = std::chrono::system_clock::now()) const;

    // The saved recipes, newest first (by dateCreated, then the folder's modification time):
    // every sub-folder holding a recipe.json that reads as a JSON object; the title is its
    // "name" (else the folder's name). Never throws on loose data: unreadable or foreign
    // entries, hidden folders and leftovers of interrupted saves are skipped; a missing root
    // gives an empty list.
    std::vector<SavedRecipe> list() const;

private:
    std::filesystem::path root_;
};

} // namespace cuvo::store
