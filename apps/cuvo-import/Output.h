#pragma once

// What cuvo-import prints on standard output: a recipe draft as JSON on one line or, with --link,
// the link that "Save" would open for it; the line of an input of a batch that failed; and the
// lines command's array. Written at once and flushed, so that whoever reads the pipe has it
// before the program ends.

#include "CommandLine.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::apps::Output {

// `text` on standard output, flushed.
void write(std::string_view text);

// The draft's JSON on one line or, when `arguments` has --link, the link "Save" would open for it
// (import::HandoffLink); with its "\n". Throws std::runtime_error with the handoff's message when
// no link can be made.
std::string draftLine(const CommandLine::Arguments& arguments, const model::RecipeDraft& draft);

// {"input": INPUT, "error": the message}, with "detail" for a transfer's own words; with "\n".
std::string failureLine(std::string_view input, const std::exception& error);

} // namespace cuvo::apps::Output
