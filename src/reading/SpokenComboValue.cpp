#include "SpokenComboValue.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

const char *const Marker = "vorlesaSpokenValue";

// The box as a screen reader sees it: a combo box whose name carries its
// entry and whose value is the entry's index; an editable one is named by
// its label, and its line holds the entry.
class SpokenComboAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SpokenComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && !box()->isEditable())
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return SpokenComboValue::spokenName(box());
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The label is in the name already: a reader that named the box by its
    // label would leave the entry out.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> kept;
        const auto all = QAccessibleWidget::relations(match);
        for (const auto &relation : all)
            if (!(relation.second & QAccessible::Label))
                kept << relation;
        return kept;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    QVariant currentValue() const override { return box()->currentIndex(); }
    void setCurrentValue(const QVariant &value) override { box()->setCurrentIndex(value.toInt()); }
    QVariant maximumValue() const override { return qMax(0, box()->count() - 1); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *spokenComboFactory(const QString &, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
    if (!box || !box->property(Marker).toBool())
        return nullptr;
    return new SpokenComboAccessible(box);
}

} // namespace

SpokenComboValue::SpokenComboValue(QComboBox *box) : QObject(box), m_box(box)
{
    static const bool installed = [] {
        QAccessible::installFactory(spokenComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
    m_box->setProperty(Marker, true);
    connect(m_box, &QComboBox::currentTextChanged, this, &SpokenComboValue::entryChanged);
}

QString SpokenComboValue::spokenName(const QComboBox *box)
{
    const QString label = box->accessibleName();
    // An editable box's line shows the entry, and is read as its value.
    const QString entry = box->isEditable() ? QString() : box->currentText();
    if (label.isEmpty() || entry.isEmpty())
        return label.isEmpty() ? entry : label;
    return label + QStringLiteral(": ") + entry;
}

void SpokenComboValue::entryChanged()
{
    if (m_box->isEditable())
        return;
    // The box tells of its value's change right after this: a reader that
    // keeps names must have the new one when it speaks the box again.
    QAccessibleEvent name(m_box, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}
