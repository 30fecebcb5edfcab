/*
 * Records the address and keeps the start callback while the answer is pending, then answers
 * success or `failure`.
 */
#include "support/FakeUrlOpener.h"

#include <qcoro/qcorosignal.h>

namespace vantorel::test {

QCoro::Task<Fallible<>> FakeUrlOpener::open(Url url, Started started)
{
    opened.append(url.text());
    m_started = std::move(started);
    const bool answer = hold ? co_await qCoro(this, &FakeUrlOpener::released) : result;
    m_started = nullptr;
    if (answer) co_return Fallible<> {};
    co_return std::unexpected(failure);
}

} // namespace vantorel::test
