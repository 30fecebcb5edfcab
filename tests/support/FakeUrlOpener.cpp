#include "support/FakeUrlOpener.h"

#include <qcoro/qcorosignal.h>

namespace vantorel::test {

QCoro::Task<Fallible<>> FakeUrlOpener::open(Url url)
{
    opened.append(url.text());
    const bool answer = hold ? co_await qCoro(this, &FakeUrlOpener::released) : result;
    if (answer) co_return Fallible<> {};
    co_return std::unexpected(failure);
}

} // namespace vantorel::test
