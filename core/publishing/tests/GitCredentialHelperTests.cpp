#include "publishing/GitCredentialHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(GitCredentialHelper, RecognisesRefusedCredentialsInAnyCase)
{
    const std::vector<std::pair<const char *, bool>> cases {
        {"remote: Invalid username or token. Password authentication is not supported for Git operations.", true},
        {"remote: Password authentication is not supported", true},
        {"fatal: Authentication failed for 'https://github.com/u/site.git/'", true},
        {"fatal: could not read Username for 'https://github.com': terminal prompts disabled", true},
        {"fatal: could not read Username for 'https://github.com': No such device or address", true},
        {"The requested URL returned error: 403", true},
        {"remote: Permission to u/site.git denied to other.", true},
        {"ERROR: Permission to u/site.git", false},
        {"access denied", false},
        {"fatal: unable to access 'https://github.com/': Could not resolve host: github.com", false},
        {"fatal: repository 'https://github.com/u/missing.git/' not found", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(GitCredentialHelper::isAuthenticationFailure(QString::fromUtf8(text)), expected) << text;
}

} // namespace
