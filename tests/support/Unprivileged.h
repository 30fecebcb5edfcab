#pragma once

namespace vantorel::test::Unprivileged {

// File permissions do not bind the superuser. A test whose subject is a permission that holds
// begins with `if (Unprivileged::ranInChild()) return;`. Run by the superuser, this runs the test
// again in a child of this program that has become an unprivileged user, and the child's result
// is the test's: it fails when the child fails, and is skipped only where no process can become
// such a user. Run by anyone else, it returns false and the test goes on in this process.
bool ranInChild();

// The test program's first step: in such a child, becomes the user it was asked to be, for good,
// or ends the program saying why it could not.
void becomeAskedUser();

} // namespace vantorel::test::Unprivileged
