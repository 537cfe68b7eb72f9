#include "playback/AccessibleDisplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr char kNamedDisplay[] = "vantrelNamedDisplay";

class NamedDisplay : public QAccessibleWidget {
public:
    explicit NamedDisplay(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* namedDisplayFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object->property(kNamedDisplay).toBool())
        return new NamedDisplay(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

void nameDisplay(QLabel* label, const QString& name) {
    // Factories installed later are asked first, so this one comes before Qt's own for labels.
    static const bool installed = (QAccessible::installFactory(&namedDisplayFactory), true);
    (void)installed;
    label->setProperty(kNamedDisplay, true);
    // Qt may have made the label's interface already, when its first text was set.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && !dynamic_cast<NamedDisplay*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setAccessibleName(name);
}
