#pragma once

#include "cuvo/platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace cuvo::model {

// One method step of a recipe. Every step made gets a fresh identity, so two steps with the same
// text made separately are different steps.
struct RecipeStep {
    platform::Uuid id;
    std::optional<std::string> title;
    std::vector<std::string> paragraphs;

    RecipeStep() = default;
    RecipeStep(std::optional<std::string> title, std::vector<std::string> paragraphs)
        : title(std::move(title)), paragraphs(std::move(paragraphs)) {}

    friend bool operator==(const RecipeStep&, const RecipeStep&);
};

} // namespace cuvo::model

// Hash over id, title and paragraphs, in that order: equal steps hash alike.
template <> struct std::hash<cuvo::model::RecipeStep> {
    std::size_t operator()(const cuvo::model::RecipeStep& step) const noexcept;
};
