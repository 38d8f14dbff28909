#pragma once

// The inputs of one cuvo-import run: the operands in the order given, where "-" stands for the
// entries of standard input, one a line, read only as they are needed.

#include "LineReader.h"

#include <optional>
#include <string>
#include <vector>

namespace cuvo::apps {

class InputList {
public:
    // The operand that stands for the list on standard input.
    static constexpr std::string_view standardInputList = "-";

    explicit InputList(std::vector<std::string> operands);

    // Whether the inputs are a batch (more than one operand, or a list) rather than one input,
    // whose output stays that of a single run.
    bool isBatch() const;
    bool hasStandardInputList() const;

    // The next input; nothing after the last. An entry "-" of a list names a file of that name,
    // never standard input again: it comes back as "./-". Throws std::runtime_error when
    // standard input cannot be read.
    std::optional<std::string> next();

    // Standard input, for a command that looks at it before deciding what "-" means.
    LineReader& standardInput() { return standardInput_; }
    // "-" is the one input that standard input holds, not a list of them.
    void takeStandardInputWhole() { standardInputIsList_ = false; }

private:
    std::vector<std::string> operands_;
    std::size_t nextOperand_ = 0;
    bool readingList_ = false;
    bool standardInputIsList_ = true;
    LineReader standardInput_;
};

} // namespace cuvo::apps
