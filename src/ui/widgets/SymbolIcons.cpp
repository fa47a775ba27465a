/*
 * Turns a symbol name into SVG text, a pixmap or an icon. Symbol lookups go through one fixed
 * table first, so a name outside it gives an empty result before a resource is opened. An untinted
 * icon may come from the desktop theme; the other paths read the bundled SVG, recolour it as text
 * and pass it to `LazySvgIconEngine`.
 */
#include "ui/widgets/SymbolIcons.h"

#include "ui/widgets/LazySvgIconEngine.h"
#include "ui/widgets/SemanticColors.h"

#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <array>

// Stays outside the namespaces because `Q_INIT_RESOURCE` declares an external function, which
// would otherwise be looked up inside the namespace and fail to link.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace sandlark::SymbolIcons {

namespace {

struct Symbol {
    const char* name;
    // The freedesktop icon-theme name of the same idea; empty when the theme has no fitting icon.
    const char* themeName;
};

// Each `name` is also the file name under `:/icons/`. "MenuBarIcon" needs its entry because
// `menuBarIcon` passes through `drawing`, which refuses names not listed here.
constexpr std::array symbols{
    Symbol{"macwindow.on.rectangle", ""},
    Symbol{"checkmark.seal.fill", ""},
    Symbol{"checklist", ""},
    Symbol{"checkmark.circle.fill", ""},
    Symbol{"xmark.circle.fill", ""},
    Symbol{"minus.circle.fill", ""},
    Symbol{"arrow.clockwise", "view-refresh"},
    Symbol{"play.fill", "media-playback-start"},
    Symbol{"rectangle.split.3x1", ""},
    Symbol{"stop.fill", "media-playback-stop"},
    Symbol{"safari", ""},
    Symbol{"chevron.right", "go-next"},
    Symbol{"chevron.down", "go-down"},
    Symbol{"location.viewfinder", ""},
    Symbol{"location.fill", ""},
    Symbol{"location.slash", ""},
    Symbol{"star", ""},
    Symbol{"star.fill", ""},
    Symbol{"clock", ""},
    Symbol{"trash", "user-trash"},
    Symbol{"camera.fill", "camera-photo"},
    Symbol{"record.circle", "media-record"},
    Symbol{"MenuBarIcon", ""},
};

// Exact, case-sensitive match. The pointer leads into the constant table, so it stays valid and
// nobody frees it.
const Symbol* find(const QString& name)
{
    for (const Symbol& symbol : symbols) {
        if (name == QLatin1String(symbol.name))
            return &symbol;
    }
    return nullptr;
}

QByteArray bundledDrawing(const QString& name)
{
    initSymbolResources();
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The drawings use black for the tinted parts.
QByteArray tinted(QByteArray svg, const QColor& tint)
{
    // The `#rrggbb` form drops the tint's alpha, so the alpha goes into an `opacity` on the root
    // element instead: a tint at half alpha adds `opacity="0.5"`. Only the literal `#000000` is
    // recoloured; other colours in the drawing stay.
    return svg.replace("#000000", tint.name(QColor::HexRgb).toLatin1())
        .replace("<svg ", QStringLiteral("<svg opacity=\"%1\" ").arg(tint.alphaF()).toLatin1());
}

QIcon bundled(const QString& name, const QColor& tint)
{
    const QByteArray svg = SymbolIcons::drawing(name, tint);
    if (svg.isEmpty())
        return {};
    // Drawn at a size only when that size is first shown.
    return QIcon(new LazySvgIconEngine(svg));
}

} // namespace

QStringList symbolNames()
{
    QStringList names;
    for (const Symbol& symbol : symbols)
        names.append(QLatin1String(symbol.name));
    return names;
}

bool hasSymbol(const QString& symbol)
{
    return find(symbol) != nullptr;
}

QIcon icon(const QString& symbol)
{
    const Symbol* entry = find(symbol);
    if (!entry)
        return {};
    // An empty theme name or a theme without the icon falls through to the bundled drawing.
    if (*entry->themeName) {
        const QString themeName = QLatin1String(entry->themeName);
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
    }
    return bundled(symbol, SemanticColors::primary());
}

QIcon icon(const QString& symbol, const QColor& tint)
{
    if (!find(symbol))
        return {};
    return bundled(symbol, tint);
}

QByteArray drawing(const QString& symbol, const QColor& tint)
{
    if (!find(symbol))
        return {};
    const QByteArray svg = bundledDrawing(symbol);
    return svg.isEmpty() ? svg : tinted(svg, tint);
}

QPixmap pixmap(const QString& symbol, const QColor& tint, int size, qreal devicePixelRatio)
{
    if (!find(symbol))
        return {};
    // Rendered in device pixels, then marked with the ratio: size 16 at 1.5 gives 24 pixels that
    // still take up 16 in a layout.
    QPixmap result = LazySvgIconEngine::render(drawing(symbol, tint), qRound(size * devicePixelRatio));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void tag(QWidget* widget, const QString& symbol)
{
    widget->setProperty(symbolProperty, symbol);
}

QString symbolOf(const QWidget* widget)
{
    return widget->property(symbolProperty).toString();
}

QIcon menuBarIcon(const QColor& colour)
{
    QIcon result = bundled(QStringLiteral("MenuBarIcon"), colour);
    result.setIsMask(true);
    return result;
}

QIcon applicationIcon()
{
    // "AppIcon" is not in the table, so it is read directly and keeps its own colours.
    return QIcon(new LazySvgIconEngine(bundledDrawing(QStringLiteral("AppIcon"))));
}

} // namespace sandlark::SymbolIcons
