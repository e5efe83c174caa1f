#include "settings/gui/global_routines_gui.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace ovl;

TEST(GuiRoutines, ComboHistory)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({"https://b.example/", "https://c.example/"});
    box.setEditText("https://a.example/");
    AddComboHistory(&box, 2);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "https://a.example/");
    EXPECT_EQ(box.itemText(1), "https://b.example/");

    // Already there (in another case): moved to the top, the list is not shortened.
    box.addItem("https://d.example/");
    box.setEditText("HTTPS://B.EXAMPLE/");
    AddComboHistory(&box, 2);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), "https://b.example/");
    EXPECT_EQ(box.currentIndex(), 0);

    box.setEditText("");
    AddComboHistory(&box, 0);
    EXPECT_EQ(box.count(), 3);
    box.setEditText("x");
    AddComboHistory(&box, -1);
    EXPECT_EQ(box.count(), 4);
}

TEST(GuiRoutines, ScreenMetrics)
{
    ReadScreenMetrics(nullptr);
    EXPECT_GT(ScreenWidth, 0);
    EXPECT_GT(ScreenHeight, 0);
}
