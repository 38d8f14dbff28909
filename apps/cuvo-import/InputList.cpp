/*
 * Hands out the operands one at a time. When it reaches a "-" that still means a list, it reads
 * entries from standard input until they end, then resumes the operands. Clearing
 * standardInputIsList_ through takeStandardInputWhole makes "-" an ordinary input again.
 */
#include "InputList.h"

#include <algorithm>
#include <unistd.h>

namespace cuvo::apps {

InputList::InputList(std::vector<std::string> operands)
    : operands_(std::move(operands)), standardInput_(STDIN_FILENO, "standard input") {}

bool InputList::hasStandardInputList() const {
    return standardInputIsList_ &&
           std::ranges::find(operands_, standardInputList) != operands_.end();
}

bool InputList::isBatch() const {
    return operands_.size() > 1 || hasStandardInputList();
}

std::optional<std::string> InputList::next() {
    for (;;) {
        if (readingList_) {
            if (std::optional<std::string> entry = standardInput_.next())
                return *entry == standardInputList ? "./-" : std::move(*entry);
            readingList_ = false;
        }
        if (nextOperand_ == operands_.size())
            return std::nullopt;
        std::string operand = operands_[nextOperand_++];
        if (operand == standardInputList && standardInputIsList_) {
            readingList_ = true;
            continue;
        }
        return operand;
    }
}

} // namespace cuvo::apps
