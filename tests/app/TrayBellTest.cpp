#include "app/TrayBell.h"

#include "alert/AlertContrast.h"
#include "platform/DesktopPalette.h"
#include "support/FakeSystemTray.h"
#include "support/ModelHarness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// The size an X11 tray of a usual panel gives its icons.
constexpr int traySide = 22;

const QString trayArt = QStringLiteral(VANTOREL_SOURCE_DIR "/resources/tray/");

// The icon theme holding our symbolic bells, as an installed copy leaves it; put back after.
class InstalledSymbolicBells {
public:
    InstalledSymbolicBells()
        : m_paths(QIcon::themeSearchPaths())
        , m_theme(QIcon::themeName())
    {
        const QString apps = m_root.path() + QStringLiteral("/hicolor/symbolic/apps/");
        QDir().mkpath(apps);
        QFile index(m_root.path() + QStringLiteral("/hicolor/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n"
                        "[symbolic/apps]\nMinSize=16\nSize=16\nMaxSize=512\nType=Scalable\n");
        index.close();
        for (const QString& name : { TrayBell::bellIconName, TrayBell::pausedIconName })
            QFile::copy(trayArt + name + QStringLiteral(".svg"), apps + name + QStringLiteral(".svg"));
        QIcon::setThemeSearchPaths({ m_root.path() });
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~InstalledSymbolicBells()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }

private:
    QTemporaryDir m_root;
    QStringList m_paths;
    QString m_theme;
};

// Where the bell's strokes lie: the pixels its drawing covers all but fully.
QList<QPoint> strokes(const QString& name)
{
    QImage shape(traySide, traySide, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    QSvgRenderer(trayArt + name + QStringLiteral(".svg")).render(&painter, QRectF(0, 0, traySide, traySide));
    painter.end();
    QList<QPoint> points;
    for (int y = 0; y < traySide; ++y)
        for (int x = 0; x < traySide; ++x)
            if (shape.pixelColor(x, y).alpha() >= 230) points.append(QPoint(x, y));
    return points;
}

// The icon painted as an X11 tray paints it over its background; the contrast of the bell's
// weakest stroke pixel against that background.
double weakestStroke(const QIcon& icon, bool paused, const QColor& background)
{
    QImage shown(traySide, traySide, QImage::Format_ARGB32);
    shown.fill(background);
    QPainter painter(&shown);
    icon.paint(&painter, shown.rect());
    painter.end();
    const QList<QPoint> ink = strokes(paused ? TrayBell::pausedIconName : TrayBell::bellIconName);
    double weakest = ink.isEmpty() ? 1 : 21;
    for (const QPoint& point : ink)
        weakest = std::min(weakest, AlertContrast::ratio(shown.pixelColor(point), background));
    return weakest;
}

const QColor lightTray(0xdc, 0xda, 0xd5);
const QColor darkTray(0x30, 0x30, 0x30);

// The icon theme holds the symbolic bells, drawn in a grey for hosts that recolour them. An X11
// tray paints the icon it is given over its own background: the bell's strokes must read there at
// 3:1 or more, whichever colours the desktop and the tray are in. A StatusNotifierItem host is
// handed the symbolic icon's name and colours it itself.
TEST(TrayBell, TheBellAsEachTrayTakesIt)
{
    const InstalledSymbolicBells installed;
    ASSERT_TRUE(QIcon::hasThemeIcon(TrayBell::bellIconName));
    const struct {
        const char* name;
        bool darkDesktop;
        std::optional<SystemTray::Colors> announced;
        QColor background;
    } settings[] = {
        { "light desktop, light tray", false, std::nullopt, lightTray },
        { "dark desktop, dark tray", true, std::nullopt, darkTray },
        // The tray's own colours win over the desktop's, which may be in the other shade.
        { "dark desktop, light tray announcing its colours", true,
            SystemTray::Colors { QColor(0x2e, 0x34, 0x36), QColor(0xcc, 0, 0), QColor(0xf5, 0x79, 0),
                QColor(0x4e, 0x9a, 0x06) },
            lightTray },
        { "light desktop, dark tray announcing its colours", false,
            SystemTray::Colors { QColor(0xee, 0xee, 0xec), QColor(0xef, 0x29, 0x29), QColor(0xfc, 0xaf, 0x3e),
                QColor(0x8a, 0xe2, 0x34) },
            darkTray },
    };
    for (const auto& setting : settings) {
        const FakeSystemTray tray(SystemTray::Host::xembed, setting.announced);
        for (const bool paused : { false, true }) {
            SCOPED_TRACE(std::string(setting.name) + (paused ? ", paused" : ""));
            const QIcon icon = TrayBell::icon(paused, DesktopPalette::palette(setting.darkDesktop), tray);
            EXPECT_GE(weakestStroke(icon, paused, setting.background), 3.0);
        }
    }

    const FakeSystemTray host(
        SystemTray::Host::statusNotifier, SystemTray::Colors { Qt::black, Qt::red, Qt::yellow, Qt::green });
    for (const bool paused : { false, true })
        EXPECT_EQ(TrayBell::icon(paused, DesktopPalette::palette(false), host).name(),
            paused ? TrayBell::pausedIconName : TrayBell::bellIconName);
}

// The drawing as a host that recolours symbolic icons draws it: every shape filled in the panel's
// colour whatever fill it had, under `fillRule`, and no strokes.
QByteArray filledAsAHostDoes(const QByteArray& drawing, const QString& fillRule)
{
    static const QStringList shapes { "path", "circle", "ellipse", "rect", "line", "polyline", "polygon" };
    QByteArray filled;
    QXmlStreamReader reader(drawing);
    QXmlStreamWriter writer(&filled);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
            for (const auto& attribute : reader.attributes()) {
                const QStringView name = attribute.name();
                if (name.startsWith(u"stroke") || name.startsWith(u"fill") || name == u"style") continue;
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            if (shapes.contains(reader.name().toString())) {
                writer.writeAttribute(QStringLiteral("fill"), QStringLiteral("#2e3436"));
                writer.writeAttribute(QStringLiteral("fill-rule"), fillRule);
                writer.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
            }
        } else if (reader.isEndElement()) {
            writer.writeEndElement();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            writer.writeCharacters(reader.text().toString());
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return filled;
}

QImage rendered(const QByteArray& drawing, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(drawing).render(&painter, QRectF(0, 0, side, side));
    return image;
}

// A host that takes a symbolic icon by its name recolours it by filling its shapes with the
// panel's colour: each symbolic icon we install must keep its silhouette then, under either fill
// rule, at the sizes panels use.
TEST(TrayBell, EverySymbolicIconKeepsItsShapeWhenAHostFillsIt)
{
    const QStringList icons = QDir(trayArt).entryList({ QStringLiteral("*-symbolic.svg") }, QDir::Files);
    for (const QString& installed : { TrayBell::bellIconName, TrayBell::pausedIconName })
        EXPECT_TRUE(icons.contains(installed + QStringLiteral(".svg"))) << icons.join(u' ').toStdString();
    for (const QString& name : icons) {
        QFile file(trayArt + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray drawing = file.readAll();
        for (const QString& rule : { QStringLiteral("nonzero"), QStringLiteral("evenodd") })
            for (const int side : { 16, 22, 32, 64 }) {
                SCOPED_TRACE(name.toStdString() + ", " + rule.toStdString() + ", " + std::to_string(side) + " px");
                const QImage asDrawn = rendered(drawing, side);
                const QImage asFilled = rendered(filledAsAHostDoes(drawing, rule), side);
                int covered = 0;
                int differing = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        const int drawn = qAlpha(asDrawn.pixel(x, y));
                        if (drawn >= 128) ++covered;
                        // Edges may differ by a shade of antialiasing; a filled-in shape by far more.
                        if (std::abs(drawn - qAlpha(asFilled.pixel(x, y))) > 24) ++differing;
                    }
                EXPECT_GT(covered, side * side / 10) << "the drawing shows";
                EXPECT_EQ(differing, 0);
            }
    }
}

class TrayBellTest : public ModelFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(original);
        ModelFixture::TearDown();
    }

    const InstalledSymbolicBells installed;
    const QPalette original = QApplication::palette();
};

// On an X11 tray that announces no colours the bell is drawn in the desktop's text colour, and
// drawn again when the desktop switches between light and dark.
TEST_F(TrayBellTest, OnAnX11TrayTheBellFollowsTheDesktopsColours)
{
    launch();
    QSystemTrayIcon tray;
    const FakeSystemTray x11(SystemTray::Host::xembed);
    TrayBell label(app->model, defaults, tray, x11, nullptr);
    for (const bool paused : { false, true }) {
        if (paused) app->model.pause(10);
        for (const bool dark : { false, true, false }) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (paused ? ", paused" : ""));
            QApplication::setPalette(DesktopPalette::palette(dark));
            EXPECT_GE(weakestStroke(tray.icon(), paused, dark ? darkTray : lightTray), 3.0);
        }
    }
}

} // namespace
} // namespace vantorel::test
