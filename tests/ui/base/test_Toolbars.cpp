// The windows' toolbars: items, styles, captions, icons and the click
// signal.
#include "support/TestSupport.h"
#include "ui/base/TBContactList.h"
#include "ui/base/TBImport.h"
#include "ui/base/TBMain.h"
#include "ui/base/TBPrefs.h"
#include "ui/base/TBVariables.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// One expected toolbar item: its name, style number, caption and whether it has an icon.
struct Row {
    const char* name;
    int style;
    const char* caption;
    bool icon;
};

// Checks that the bar holds exactly rows.size() items in that order. Each must be enabled, carry
// no help tag, and be checkable only when its style is ToolButton::ToggleButton. Item just past
// the end must return nullptr.
void expectItems(const NativeToolbar& bar, const std::vector<Row>& rows)
{
    ASSERT_EQ(bar.Count(), static_cast<int>(rows.size()));
    for (int i = 0; i < bar.Count(); ++i) {
        const ToolButton* b = bar.Item(i);
        const Row& r = rows[static_cast<size_t>(i)];
        EXPECT_EQ(b->Name(), QString::fromLatin1(r.name)) << i;
        EXPECT_EQ(b->ButtonStyle(), r.style) << r.name;
        EXPECT_EQ(b->Caption(), QString::fromLatin1(r.caption)) << r.name;
        EXPECT_EQ(!b->icon().isNull(), r.icon) << r.name;
        EXPECT_TRUE(b->isEnabled()) << r.name;
        EXPECT_TRUE(b->HelpTag().isEmpty()) << r.name;
        EXPECT_EQ(b->isCheckable(), r.style == ToolButton::ToggleButton) << r.name;
    }
    EXPECT_EQ(bar.Item(bar.Count()), nullptr);
}

class ToolbarTest : public ::testing::Test
{
protected:
    // Resetting before and after each test keeps whatever ResourcePictures holds under one data
    // folder from carrying into another test; the missing-icon test resets again after switching
    // folders.
    void SetUp() override { ResourcePictures::ResetForTesting(); }
    void TearDown() override { ResourcePictures::ResetForTesting(); }
    // By default every test reads its pictures from the source resources folder.
    test::DataDirOverride data { test::SourceResources() };
};

} // namespace

TEST_F(ToolbarTest, EveryToolbarHasItsItemsInOrder)
{
    TBMain main;
    expectItems(main,
        { { "TBCompose", 2, "Compose", true }, { "TBListManager", 2, "Mailing Lists", true },
            { "TBSendMail", 2, "Send Mail", true }, { "ToolItem8", 6, "Untitled", false },
            { "TBAdvanced", 2, "Advanced", true }, { "TBHelp", 0, "Help", true } });
    EXPECT_EQ(main.Item(0), main.TBCompose);
    EXPECT_EQ(main.Item(5), main.TBHelp);
    for (int i = 0; i < main.Count(); ++i)
        EXPECT_FALSE(main.Item(i)->Pushed()) << i; // the window pushes Compose

    TBVariables vars;
    expectItems(vars,
        { { "TBNew", 0, "New", true }, { "TBEdit", 0, "Edit", true }, { "TBDelete", 0, "Delete", true },
            { "TBImport", 0, "Import", true }, { "TBExport", 0, "Export", true } });

    TBContactList contacts;
    expectItems(contacts,
        { { "TBNew", 0, "New", true }, { "TBEdit", 0, "Edit", true }, { "TbDelete", 0, "Delete", true },
            { "TbFlagSelected", 0, "Flag Selected", true }, { "TBDeleteAll", 0, "Delete All", true },
            { "TBImport", 0, "Import", true }, { "TBExport", 0, "Export", true },
            { "TBFieldNames", 0, "Field Names", true }, { "TBAdvanced", 0, "Advanced", true },
            { "TBSubscribePage", 0, "Subscribe Page", true } });
    // The two delete buttons share one picture.
    EXPECT_EQ(contacts.TbDelete->icon().pixmap(32).toImage(), contacts.TBDeleteAll->icon().pixmap(32).toImage());

    TBPrefs prefs;
    expectItems(prefs,
        { { "TBGeneral", 2, "General", true }, { "TBFieldNames", 2, "Field Names", true },
            { "TBSoftwareUpdate", 2, "Software Update", true } });
    EXPECT_TRUE(prefs.TBGeneral->Pushed());
    EXPECT_FALSE(prefs.TBFieldNames->Pushed());
    EXPECT_FALSE(prefs.TBSoftwareUpdate->Pushed());

    TBImport import;
    expectItems(import,
        { { "TBCSV", 2, "CSV", true }, { "TBText", 2, "Text", true }, { "TBAddressBook", 2, "Address Book", true },
            { "TBweb", 2, "Web", true } });
    EXPECT_TRUE(import.TBCSV->Pushed());
    // Looking an item up by name ignores case: tbWEB finds TBweb.
    EXPECT_EQ(import.ItemNamed(QStringLiteral("tbWEB")), import.TBweb);
}

TEST_F(ToolbarTest, AMissingIconFileGivesAButtonWithoutIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(test::CopyFolder(test::SourceResources(), dir.path()));
    // Only the flag picture is removed, so just that button loses its icon while keeping its
    // caption and enabled state, and the other buttons still get theirs.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("picToolbarFlag.png"))));
    test::DataDirOverride missing(dir.path());
    ResourcePictures::ResetForTesting();
    TBContactList contacts;
    EXPECT_TRUE(contacts.TbFlagSelected->icon().isNull());
    EXPECT_TRUE(contacts.TbFlagSelected->isEnabled());
    EXPECT_EQ(contacts.TbFlagSelected->Caption(), "Flag Selected");
    EXPECT_FALSE(contacts.TBEdit->icon().isNull());
}

TEST_F(ToolbarTest, HighResolutionScreensGetTheLargePictures)
{
    TBMain main;
    const QIcon icon = main.TBCompose->icon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    // At two pixels per point the 32-point icon is drawn from 64 pixels.
    const QPixmap big = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(big.size(), QSize(64, 64));
}

TEST_F(ToolbarTest, ClicksReachTheWindowWithTheItem)
{
    TBPrefs prefs;
    prefs.show();
    QSignalSpy clicked(&prefs, &NativeToolbar::Action);
    // The QToolButton that stands for the action is clicked for real, and the spy checks that the
    // Action signal fires once and carries the clicked item.
    auto* button = qobject_cast<QToolButton*>(prefs.widgetForAction(prefs.TBSoftwareUpdate));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<ToolButton*>(), prefs.TBSoftwareUpdate);
}
