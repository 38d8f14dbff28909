#pragma once

// How the receiver of a link tells the sheet's own "Save" from a link that a web page sent. Any
// page can make the browser open a cuvo:// link, so a link alone proves nothing; before the sheet
// hands a link over, it leaves a receipt named after the link's digest in the user's runtime
// folder, where only this user can write. The receiver claims the receipt of the link it got:
// with one, the user has already seen and saved the draft; without one, the user sees it first.
//
// Claiming removes the receipt, so each Save writes once. Withdrawing (the sheet's Cancel) turns
// the receipt into a withdrawal that the receiver finds instead; both are single renames or
// removals, so exactly one of the two wins.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::import {

class HandoffReceipt {
public:
    // Receipts and withdrawals older than this are not honoured, and are removed when a new
    // receipt is issued: they belong to handoffs whose receiver never came.
    static constexpr std::chrono::minutes lifetime{10};

    // Leaves the receipt for `link` in `folder` (a RuntimeFolder). Nothing when it cannot be
    // written: the receiver then shows the link as it shows any other.
    static std::optional<HandoffReceipt> issue(std::string_view link,
                                               const std::filesystem::path& folder);

    // Stops the handoff if the receiver has not claimed it yet: true when it had not (the
    // receiver will write nothing), false when it already had (the save goes on).
    bool withdraw();

    // What the receiver found for the link it got.
    enum class Claim {
        none,      // no receipt: a link that the sheet did not hand over just now
        fromSheet, // the sheet's Save; the receipt is used up
        withdrawn, // the sheet's Save, cancelled before the receiver came
    };
    static Claim claim(std::string_view link, const std::filesystem::path& folder);

private:
    explicit HandoffReceipt(std::filesystem::path receipt) : receipt_(std::move(receipt)) {}
    std::filesystem::path receipt_;
};

} // namespace cuvo::import
