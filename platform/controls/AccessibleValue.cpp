#include "platform/controls/AccessibleValue.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Rides along as a child of the control, so it goes when the control goes.
class ValueSource : public QObject {
public:
    ValueSource(QWidget& control, QAccessible::Role role, std::function<QString()> valueText)
        : QObject(&control), Role(role), ValueText(std::move(valueText)) {}

    const QAccessible::Role Role;
    const std::function<QString()> ValueText;
};

class ValueAccessible : public QAccessibleWidget {
public:
    ValueAccessible(QWidget* control, const ValueSource& source)
        : QAccessibleWidget(control, source.Role), m_source(source) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? m_source.ValueText() : QAccessibleWidget::text(kind);
    }

private:
    const ValueSource& m_source;
};

QAccessibleInterface* ValueAccessibleFactory(const QString&, QObject* object)
{
    auto* control = qobject_cast<QWidget*>(object);
    if (!control)
        return nullptr;
    for (const QObject* child : control->children()) {
        if (const auto* source = dynamic_cast<const ValueSource*>(child))
            return new ValueAccessible(control, *source);
    }
    return nullptr;
}

} // namespace

void SetAccessibleValueText(QWidget& control, QAccessible::Role role, std::function<QString()> valueText)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ValueAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    new ValueSource(control, role, std::move(valueText));
    // An interface made earlier (a change of name or value announces itself, and that makes one)
    // is Qt's own: drop it, so the next one asked for is made here.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&control);
        made && !dynamic_cast<ValueAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
