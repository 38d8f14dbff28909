#pragma once

// The importer of shared files: a PDF, a screenshot, a photo or a text file of a recipe becomes a
// recipe draft.
// The text is read (OCR where needed), structured by rules and, when the rules leave the
// ingredients or the method empty and a language model is named, by the model as well (a model
// that cannot be used is reported beside the draft, which the rules alone then read); the dish
// photo is cut from the first page image that has one. Several files shared together, such as
// photos of facing cookbook pages, are read as the pages of one document.

#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/ImageClassifier.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/RecipeStructurer.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::structuring {

namespace DocumentRecipeImporter {

inline constexpr std::string_view defaultTitle = "Imported Recipe";

// The file types this importer takes, in order: PDF, image, then plain text.
const std::vector<platform::UTType>& supportedTypes();

// What the import is doing, told before each long step: reading the document (`reading` says
// where the read has got to), asking the language model, or looking for the dish photo. The
// caller words it.
struct Progress {
    enum class Step { reading, askingLanguageModel, lookingForPhoto };
    Step step = Step::reading;
    document::DocumentTextReader::Progress reading;
};

struct Options {
    // The language model asked when the rules leave gaps; nullptr for none. By default the model
    // the user named in the environment, if any.
    std::shared_ptr<const platform::LanguageModel> languageModel = platform::namedLanguageModel();
    const platform::ImageClassifier* classifier = &platform::systemImageClassifier();
    // Told what the import is doing, before each long step (for a command line's progress).
    std::function<void(const Progress&)> progress;
};

// A draft, and what the user should learn about how it was read.
struct Result {
    model::RecipeDraft draft;
    // Why the language model could not be used when it was asked: the draft is the rules'
    // alone. Nothing when no model was asked, or it answered.
    std::optional<RecipeStructurer::Failure> languageModelFailure;
};

// The draft read from the file's bytes. Throws RecipeImportError::noTextFound when the document
// has no text, and the reader's own errors (an unreadable file) unchanged.
Result draft(std::string_view data, const platform::UTType& type, const Options& options = {});
// Every recipe that the files, read as the pages of one document in the order given, hold, in
// document order: a cookbook's pages, a text file of several recipes, two recipes side by side.
// Each is read as `draft` reads one, and gets the photo of the first of its pages (among the
// first three) that shows one not taken by a recipe before it. A document of one recipe gives
// the draft that `draft` gives. Throws as `draft` does.
struct Recipes {
    std::vector<model::RecipeDraft> drafts;
    // Why the language model could not be used, for the first recipe it was asked for.
    std::optional<RecipeStructurer::Failure> languageModelFailure;
};
Recipes recipes(std::span<const document::DocumentFile> files, const Options& options = {});

// The draft read from several files as the pages of one document, in the order given
// (DocumentTextReader::read of files); the photo comes from the first page that has one. Throws
// as the form for one file does; an unreadable file is named in the reader's error.
Result draft(std::span<const document::DocumentFile> files, const Options& options = {});

} // namespace DocumentRecipeImporter

} // namespace cuvo::structuring
