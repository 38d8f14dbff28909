// Native-messaging answers to a browser that has stopped listening.

#include "cuvo/platform/NativeMessaging.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cuvo;

namespace {

TEST(NativeMessaging, AnAnswerToAGoneReaderIsAnErrorNotTheEndOfTheProgram) {
    // In a child with SIGPIPE at its default, which ends a process that writes to a pipe without
    // reader: the write must come back as an error instead.
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            int ends[2];
            if (::pipe(ends) != 0)
                std::_Exit(2);
            ::close(ends[0]);
            try {
                platform::NativeMessaging::writeMessage(ends[1], "{\"started\":true}");
            } catch (const platform::NativeMessaging::ProtocolError& error) {
                std::_Exit(
                    std::string(error.what()) == "Couldn’t write the answer: Broken pipe" ? 0 : 3);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
