#pragma once

// An importer for tests that records each call, so that a case shows the route an import took.
// The document importer answers with the type of the first file; pages answer by their HTML
// ("complete", "incomplete", else no recipe); a download of an address holding "missing" fails.
// Each step can be replaced for a case.

#include "cuvo/import/Importer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class RecordingImporter : public cuvo::import::Importer {
public:
    // What was called, in order: "document TYPE NAME SIZE, …", "parse URL HTML", "loadImage",
    // "fetch URL" ("fetch public URL" when only public addresses may be reached).
    struct Calls {
        std::vector<std::string> all() const {
            std::lock_guard lock(mutex);
            return log;
        }
        void add(std::string entry) {
            std::lock_guard lock(mutex);
            log.push_back(std::move(entry));
        }
        mutable std::mutex mutex;
        std::vector<std::string> log;
    };

    static cuvo::model::RecipeDraft draftTitled(std::string title, bool complete = true) {
        cuvo::model::RecipeDraft draft;
        draft.title = std::move(title);
        draft.ingredients = {"1 egg"}; // without steps, a recipe but not a complete one
        if (complete)
            draft.steps = {cuvo::model::RecipeStep(std::nullopt, {"Cook it."})};
        return draft;
    }

    explicit RecordingImporter(std::shared_ptr<Calls> calls = std::make_shared<Calls>())
        : calls_(std::move(calls)) {}

    std::vector<cuvo::platform::UTType> supportedTypes() const override {
        return {cuvo::platform::UTType::pdf, cuvo::platform::UTType::image};
    }

    cuvo::import::ImportedDraft
    documentDraft(std::span<const cuvo::document::DocumentFile> files) override {
        std::string entry = "document";
        for (const auto& file : files)
            entry += (entry == "document" ? " " : ", ") + file.type.identifier() + " " + file.name +
                     " " + std::to_string(file.data.size());
        calls_->add(entry);
        return {draftTitled("from " + files.front().type.identifier()), std::nullopt};
    }

    cuvo::model::RecipeDraft parse(std::string_view html, const cuvo::platform::Url& url) override {
        calls_->add("parse " + url.absoluteString() + " " + std::string(html));
        if (html == "complete")
            return draftTitled("parsed");
        if (html == "incomplete")
            return draftTitled("parsed", false);
        throw std::runtime_error("no recipe in the HTML");
    }

    void loadImage(cuvo::model::RecipeDraft& draft) override {
        calls_->add("loadImage");
        draft.imageData = "photo";
    }

    cuvo::model::RecipeDraft fetchDraft(const cuvo::platform::Url& url,
                                        cuvo::import::Reach reach) override {
        calls_->add((reach == cuvo::import::Reach::publicAddresses ? "fetch public " : "fetch ") +
                    url.absoluteString());
        if (fetch)
            return fetch(url);
        if (url.absoluteString().find("missing") != std::string::npos)
            throw std::runtime_error("The server answered with HTTP status 404.");
        return draftTitled("fetched");
    }

    void cancel() override {
        if (onCancel)
            onCancel();
    }

    // Replace the download, or watch for cancellation, in one case.
    std::function<cuvo::model::RecipeDraft(const cuvo::platform::Url&)> fetch;
    std::function<void()> onCancel;

private:
    std::shared_ptr<Calls> calls_;
};

} // namespace testing_support
