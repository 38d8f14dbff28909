// The receipt that tells the sheet's own Save from a link a web page sent.

#include "cuvo/import/HandoffReceipt.h"

#include "cuvo/platform/RuntimeFolder.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cuvo;
using Claim = import::HandoffReceipt::Claim;
namespace fs = std::filesystem;

namespace {

// The only thing the tests rely on is that this is one fixed link. Appending "A" to it gives a
// different draft's link, which must not match a receipt issued for it.
constexpr const char* savedLink = "cuvo://draft?json=eyJ0aXRsZSI6IlNvdXAifQ";

// Members initialise in declaration order, so base_ exists before folder_ is made inside it.
// value() throws if RuntimeFolder::within refuses the folder, so no test body runs without a
// usable receipt folder.
class HandoffReceiptTest : public testing::Test {
protected:
    testing_support::TemporaryFolder base_{"cuvo-receipts"};
    fs::path folder_ = platform::RuntimeFolder::within(base_.path()).value();

    // Counts what is left in the receipt folder, so a test can check that a claim consumes its
    // receipt or that issuing sweeps old ones.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }
};

} // namespace

// A receipt is matched by its exact link and used up by the one claim that matches. The wrong link
// leaves it in place, which is why the next claim still gets fromSheet, and the empty folder
// afterwards shows the match removed it.
TEST_F(HandoffReceiptTest, AReceiptIsClaimedOnceAndOnlyForItsOwnLink) {
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::none) << "a page's link";
    ASSERT_TRUE(import::HandoffReceipt::issue(savedLink, folder_));
    EXPECT_EQ(import::HandoffReceipt::claim(std::string(savedLink) + "A", folder_), Claim::none)
        << "another draft";
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::fromSheet);
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::none)
        << "the same savedLink sent again is a page's link";
    EXPECT_EQ(entries(), 0u);
}

// withdraw returns true only while no claim has taken the receipt. A withdrawal is reported to one
// claim as withdrawn, and after that claims give none.
TEST_F(HandoffReceiptTest, WithdrawingWinsOnlyBeforeTheReceiverClaims) {
    auto cancelledInTime = import::HandoffReceipt::issue(savedLink, folder_);
    ASSERT_TRUE(cancelledInTime);
    EXPECT_TRUE(cancelledInTime->withdraw());
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::withdrawn);
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::none);

    // Once the receiver has claimed, withdraw returns false, so the sender knows the save goes
    // ahead.
    auto claimedFirst = import::HandoffReceipt::issue(savedLink, folder_);
    ASSERT_TRUE(claimedFirst);
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::fromSheet);
    EXPECT_FALSE(claimedFirst->withdraw()) << "too late: the receiver saves";

    // The withdrawal belongs to the receipt it was made on, not to the link. A fresh issue for the
    // same link is claimed normally.
    auto savedAgain = import::HandoffReceipt::issue(savedLink, folder_);
    ASSERT_TRUE(savedAgain);
    ASSERT_TRUE(savedAgain->withdraw());
    ASSERT_TRUE(import::HandoffReceipt::issue(savedLink, folder_));
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::fromSheet)
        << "an old withdrawal does not cancel a new Save of the same draft";
    EXPECT_EQ(entries(), 0u);
}

// Ageing is done by moving the file's write time back. Eleven minutes is already too old, though
// the test does not pin down where the cutoff lies.
TEST_F(HandoffReceiptTest, OldReceiptsAreNotHonouredAndGoWithTheNextSave) {
    ASSERT_TRUE(import::HandoffReceipt::issue(savedLink, folder_));
    // The folder holds just this one receipt here, so the first directory entry is it.
    const fs::path receipt = fs::directory_iterator(folder_)->path();
    fs::last_write_time(receipt, fs::last_write_time(receipt) - std::chrono::minutes(11));
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::none);

    // Issuing the same link again writes to the same path, which last_write_time on the next line
    // requires to exist.
    ASSERT_TRUE(import::HandoffReceipt::issue(savedLink, folder_));
    fs::last_write_time(receipt, fs::last_write_time(receipt) - std::chrono::hours(1));
    // Issuing for any other link removes the hour-old receipt, leaving only the new one.
    ASSERT_TRUE(import::HandoffReceipt::issue("cuvo://draft?json=other", folder_));
    EXPECT_FALSE(fs::exists(receipt)) << "removed when the next receipt is issued";
    EXPECT_EQ(entries(), 1u);
}

// The receipt is replaced by a symbolic link to a file outside the folder. claim must neither
// honour it nor delete through it.
TEST_F(HandoffReceiptTest, OnlyAPlainFileOfThisUserIsAReceipt) {
    ASSERT_TRUE(import::HandoffReceipt::issue(savedLink, folder_));
    const fs::path receipt = fs::directory_iterator(folder_)->path();
    fs::remove(receipt);
    // The temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream(base_ / "elsewhere");
    fs::create_symlink(base_ / "elsewhere", receipt);
    EXPECT_EQ(import::HandoffReceipt::claim(savedLink, folder_), Claim::none);
    EXPECT_TRUE(fs::exists(base_ / "elsewhere")) << "a savedLink is not followed";
    EXPECT_FALSE(import::HandoffReceipt::issue(savedLink, base_ / "missing"))
        << "no folder, no receipt: the receiver asks";
}

// The folder that receipts and locks live in is trusted only when it is this user's alone.
TEST(RuntimeFolder, OnlyAFolderOfThisUserAloneIsUsed) {
    testing_support::TemporaryFolder base("cuvo-runtime");
    const auto made = platform::RuntimeFolder::within(base.path());
    ASSERT_TRUE(made);
    struct stat status {};
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    // The mask keeps only the permission bits, which must be owner read, write and search alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::RuntimeFolder::within(base.path()), made) << "found again";

    // Adding any group access makes within refuse the folder. The folder is then removed so its
    // path can be reused for the symbolic link case.
    fs::permissions(*made, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    EXPECT_FALSE(platform::RuntimeFolder::within(base.path())) << "others may enter it";
    fs::remove_all(*made);

    testing_support::TemporaryFolder elsewhere("cuvo-runtime-target");
    // The target is set to owner-only access, so the refusal comes from the path being a link and
    // not from the target's permissions.
    fs::permissions(elsewhere.path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere.path(), *made);
    EXPECT_FALSE(platform::RuntimeFolder::within(base.path()))
        << "a symbolic savedLink is not used";
    fs::remove(*made);

    // Only root can hand the folder to another owner, so this case runs only then. 65534 differs
    // from root's id 0.
    if (::geteuid() == 0) {
        fs::create_directory(*made);
        fs::permissions(*made, fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_EQ(::chown(made->c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::RuntimeFolder::within(base.path())) << "another user's folder";
    }
}
