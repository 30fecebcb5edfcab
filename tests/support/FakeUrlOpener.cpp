#include "support/FakeUrlOpener.h"

#include <qcoro/qcorosignal.h>

namespace vantorel::test {

QCoro::Task<bool> FakeUrlOpener::open(Url url)
{
    opened.append(url.text());
    if (!hold) co_return result;
    co_return co_await qCoro(this, &FakeUrlOpener::released);
}

} // namespace vantorel::test
