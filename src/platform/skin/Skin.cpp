/*
 * Reads colours and fonts from an INI file into a palette and a list of font rules, then lays them
 * over a window's own palette and fonts. Loading has to succeed before applying has an effect, and
 * it succeeds once at least one usable colour or font was found. Entries that cannot be read are
 * skipped, and whatever the file leaves out keeps the window's value.
 */
#include "Skin.h"

#include <QColor>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>
#include <QWidget>

namespace {

// Splits "Disabled/ButtonText" at the slash into group Disabled and role ButtonText; a key without
// a slash, such as "Window", applies to all groups. The outputs count only when the result is
// true, since the group may be written before the role fails.
bool readColorKey(const QString &key, QPalette::ColorGroup *group, QPalette::ColorRole *role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    QString roleName = key;
    *group = QPalette::All;
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        bool ok = false;
        const int g = groups.keyToValue(key.left(slash).toLatin1().constData(), &ok);
        if (!ok)
            return false;
        *group = QPalette::ColorGroup(g);
        roleName = key.mid(slash + 1);
    }
    bool ok = false;
    // NColorRoles is the enum's count, yet the meta enum knows it by name, so it has to be turned
    // away here.
    const int r = roles.keyToValue(roleName.toLatin1().constData(), &ok);
    if (!ok || r == QPalette::NColorRoles)
        return false;
    *role = QPalette::ColorRole(r);
    return true;
}

QStringList trimmed(const QStringList &list)
{
    QStringList out;
    for (const QString &item : list)
        if (!item.trimmed().isEmpty())
            out << item.trimmed();
    return out;
}

} // namespace

bool Skin::LoadSkin(const QString &path)
{
    // The old skin is cleared before the file is checked, so a failed load leaves none behind.
    m_loaded = false;
    m_palette = QPalette();
    m_fonts.clear();
    if (!QFileInfo(path).isFile())
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;

    // Only the roles the file names are set, so the rest follows the desktop.
    file.beginGroup(QStringLiteral("Palette"));
    for (const QString &key : file.allKeys()) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const QColor color = QColor::fromString(file.value(key).toString().trimmed());
        if (!readColorKey(key, &group, &role) || !color.isValid())
            continue;
        m_palette.setColor(group, role, color);
        m_loaded = true;
    }
    file.endGroup();

    for (const QString &group : file.childGroups()) {
        if (group == QLatin1String("Palette"))
            continue;
        file.beginGroup(group);
        QFont font;
        const QStringList families = trimmed(file.value(QStringLiteral("FontFamilies")).toStringList());
        if (!families.isEmpty())
            font.setFamilies(families);
        bool ok = false;
        const double points = file.value(QStringLiteral("FontPointSize")).toDouble(&ok);
        if (ok && points > 0)
            font.setPointSizeF(points);
        file.endGroup();
        // A resolve mask of 0 means that neither families nor size were set, so the rule would
        // change nothing.
        if (font.resolveMask() == 0)
            continue;
        m_fonts.append({group.toLatin1(), font});
        m_loaded = true;
    }
    return m_loaded;
}

bool Skin::ApplySkin(QWidget *window) const
{
    if (!window || !m_loaded)
        return false;
    // Roles set in the skin win; resolve fills the others from the window's present palette.
    window->setPalette(m_palette.resolve(window->palette()));
    applyFonts(window);
    return true;
}

void Skin::applyFonts(QWidget *window) const
{
    // Rules run in list order and build on the current font: a later rule with only a size keeps
    // the families an earlier one set. inherits also matches subclasses, and findChildren reaches
    // nested widgets.
    for (const ClassFont &rule : m_fonts) {
        if (window->inherits(rule.className.constData()))
            window->setFont(rule.font.resolve(window->font()));
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->inherits(rule.className.constData()))
                child->setFont(rule.font.resolve(child->font()));
    }
}
