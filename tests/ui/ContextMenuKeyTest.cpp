#include "ui/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A panel that records the context menus its children pass on to it.
class TPanel : public QWidget
{
public:
    int Menus = 0;
    QContextMenuEvent::Reason Reason = QContextMenuEvent::Other;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++Menus;
        Reason = event->reason();
    }
};

// A field that leaves its menu to its parent, as the day lists do.
class TField : public QLineEdit
{
protected:
    void contextMenuEvent(QContextMenuEvent* event) override { event->ignore(); }
};

TEST(ContextMenuKeyTest, ShiftF10OpensTheFocusedControlsMenuAndNothingElseDoes)
{
    TContextMenuKey key;
    qApp->installEventFilter(&key);
    TPanel panel;
    auto* field = new TField;
    (new QVBoxLayout(&panel))->addWidget(field);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    field->setFocus();
    const struct
    {
        const char* Keys;
        Qt::KeyboardModifiers Modifiers;
        int Menus;
    } cases[] = {
        {"F10", Qt::NoModifier, 0},
        {"Ctrl+Shift+F10", Qt::ControlModifier | Qt::ShiftModifier, 0},
        {"Shift+F10", Qt::ShiftModifier, 1},
    };
    for (const auto& c : cases) {
        panel.Menus = 0;
        QTest::keyClick(field, Qt::Key_F10, c.Modifiers);
        EXPECT_EQ(panel.Menus, c.Menus) << c.Keys;
    }
    EXPECT_EQ(panel.Reason, QContextMenuEvent::Keyboard);
    qApp->removeEventFilter(&key);
}

}  // namespace
