#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <utility>

namespace vantorel::test {

// Shows no dialog: records each request and holds it open until the test answers it with a
// file or cancels it.
class FakeFileChooser final : public FileChooser {
public:
    void choose(QWidget*, const Request& request, std::function<void(const QString& path)> chosen) override
    {
        requests.append(request);
        m_chosen = std::move(chosen);
    }

    bool isOpen() const { return bool(m_chosen); }
    void answer(const QString& path)
    {
        if (auto chosen = std::exchange(m_chosen, nullptr)) chosen(path);
    }
    void cancel() { m_chosen = nullptr; }

    QList<Request> requests;

private:
    std::function<void(const QString&)> m_chosen;
};

} // namespace vantorel::test
