#pragma once

#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

// One method step of a recipe. Every step made gets a fresh identity, so two steps with the same
// text made separately are different steps.
struct RecipeStep {
    Uuid id;
    std::optional<std::string> title;
    std::vector<std::string> paragraphs;

    RecipeStep() = default;
    RecipeStep(std::optional<std::string> title, std::vector<std::string> paragraphs)
        : title(std::move(title)), paragraphs(std::move(paragraphs)) {}

    friend bool operator==(const RecipeStep&, const RecipeStep&);
};

// Hash over id, title and paragraphs, in that order: equal steps hash alike.
template <> struct std::hash<RecipeStep> {
    std::size_t operator()(const RecipeStep& step) const noexcept;
};
