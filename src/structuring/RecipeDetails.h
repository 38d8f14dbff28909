#pragma once

// The details of a recipe that pages write in short lines of their own or beside the byline: the
// author ("By Ada Miller"), the yield ("Serves 4") and the times ("Prep time: 10 mins", "cook 15
// minutes", or a duration alone, which is the total). People put several in one line, between
// separators ("By Ada Miller · Serves 4 · 30 min", "Serves 4. Prep 5 minutes, cook 15 minutes."):
// such a line is read part by part. Pure functions over constant word lists.

#include "cuvo/model/RecipeDraft.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::structuring::RecipeDetails {

// The pieces of `line` between the separators people write details with: "·", "•", "|" and ";",
// a dash with white space on both sides ("Serves 4 - 30 min", never the "-" of "4-6"), a full
// stop or a comma before white space or at the end (never the "." of "1.5"), and a wide gap (a
// tab, or two spaces or more: "Serves 8   Prep 15 min"). Each piece is trimmed; empty pieces are
// left out.
std::vector<std::string> parts(std::string_view line);

// The name a byline part gives: what follows "By " when it starts with a capital letter and is a
// few words long ("By Ada Miller" is "Ada Miller"; "By hand" and "by the way" are no bylines).
std::optional<std::string> author(std::string_view part);

// Reads a yield or a time that is all of `part` into `draft` ("Serves 4", "Prep 10 minutes",
// "Cook time: 1 hr 5 mins", "10 min prep", "45 min" as the total); true when it was one.
bool readPart(std::string_view part, model::RecipeDraft& draft);

// Reads a line of details into `draft`; true when the line was such a line (`draft` is unchanged
// otherwise). `text` is a trimmed line. A line whose parts are all details (see readPart, and
// authors), not all of them authors, is read part by part; otherwise the line as a whole is a
// yield line ("Serves 4", "Makes: about 24 cookies") or holds times each named with "time"
// ("Prep time 10 min Cook time 20 min").
bool read(std::string_view text, model::RecipeDraft& draft);

// Reads a line of details that wrapped onto `next` ("Makes 16. Prep 25 minutes, cook 1 hour" and
// "30 minutes.") into `draft`; true when the two together are details part by part.
bool readWrapped(std::string_view text, std::string_view next, model::RecipeDraft& draft);

// The total of the durations written in `text` ("1 hr 30 mins" is 90); nothing when no positive
// duration is found. A number without a unit never counts.
std::optional<std::int64_t> minutes(std::string_view text);

} // namespace cuvo::structuring::RecipeDetails
