#pragma once

// The record the language model is asked to generate, with its schema: property names, types and
// descriptions are what the model sees.

#include "cuvo/platform/Json.h"
#include "cuvo/platform/LanguageModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cuvo::structuring {

struct GeneratedStep {
    std::vector<std::string> paragraphs;

    friend bool operator==(const GeneratedStep&, const GeneratedStep&) = default;
};

struct GeneratedRecipe {
    std::string title;
    std::string source;
    std::string author;
    std::string summary;
    std::string yield;
    std::int64_t totalMinutes = 0;
    std::vector<std::string> ingredients;
    std::vector<GeneratedStep> steps;

    static const platform::GenerationSchema& schema();

    // The record read from generated content, each property by its name. Throws
    // std::runtime_error when a property is missing or of another type.
    static GeneratedRecipe fromContent(const platform::JsonValue& content);
    // The generated-content form, with the same names.
    platform::JsonValue content() const;

    friend bool operator==(const GeneratedRecipe&, const GeneratedRecipe&) = default;
};

} // namespace cuvo::structuring
