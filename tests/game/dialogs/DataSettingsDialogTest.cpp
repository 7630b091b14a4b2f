// The data-settings dialog: the data request keeps the player where they are, the consent change
// replaces the running scene once the dialog has closed, closing does nothing else.
#include "tests/game/dialogs/OverlayFixture.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/dialogs/DataSettingsDialog.h"

namespace overlay_test {
namespace {

using game::DataSettingsDialog;

class DataSettingsDialogTest : public OverlayFixture {
protected:
    // Returns a dialog that has finished opening. The port is cleared last, so a test sees only
    // the calls caused by its own taps. Failures are reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value, so each caller checks the pointer again.
    DataSettingsDialog* open() {
        DataSettingsDialog* dialog = DataSettingsDialog::createDialog(dimLayer.get());
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->show();
        app.advance(0.3f);
        port.clear();
        return dialog;
    }
};

TEST_F(DataSettingsDialogTest, Layout) {
    DataSettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Rows follow the order in which the buttons were added, which is not the order of their tags:
    // 0, 2, 1.
    const struct {
        const char* frame;
        float y;
        int tag;
    } expected[] = {{"dialog-close.png", 910, 0}, {"my_data.png", 500, 2}, {"change_consent.png", 290, 1}};
    ASSERT_EQ(dialog->getButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* sprite = dynamic_cast<engine::Sprite*>(dialog->getButtons()[i].get());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getResourceName(), expected[i].frame);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), expected[i].y);
        EXPECT_EQ(sprite->getTag(), expected[i].tag);
    }
    bool title = false;
    for (const auto& child : dialog->getPanel()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
            title = label->getString() == "Data Settings";
            EXPECT_FLOAT_EQ(label->getScale(), 0.8f);
            EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 750.5f);
        }
    EXPECT_TRUE(title);
}

TEST_F(DataSettingsDialogTest, CloseButtonAndBackKeyOnlyClose) {
    // The second round opens a new dialog on the same dim layer, so the first one must have been
    // removed completely.
    for (int way = 0; way < 2; ++way) {
        DataSettingsDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        if (way == 0)
            tapButton(dialog, DataSettingsDialog::TAG_CLOSE);
        else
            app.backKey();
        app.advance(0.5f);
        EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
        EXPECT_TRUE(port.calls().empty());
        EXPECT_TRUE(navigator.calls().empty());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(runningSceneName(), "host");
        // The dialog used up the back key itself and did not pass it on to the scene.
        EXPECT_EQ(sceneBackActions, 0);
    }
}

TEST_F(DataSettingsDialogTest, MyDataRequestsTheDataAfterClosingAndStays) {
    DataSettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    tapButton(dialog, DataSettingsDialog::TAG_MY_DATA);
    // The tap only starts the closing. At 0.1 s the dialog is still shrinking and nothing may have
    // been requested, and by 0.3 s the request must have gone out exactly once.
    app.advance(0.1f);
    EXPECT_TRUE(port.calls().empty());
    app.advance(0.2f);
    EXPECT_EQ(port.methods(), std::vector<std::string>{"requestUserData"});
    app.advance(0.1f);
    EXPECT_EQ(runningSceneName(), "host");
    EXPECT_TRUE(events.empty());
}

TEST_F(DataSettingsDialogTest, ChangeConsentOpensTheConsentPageAfterTheShrink) {
    DataSettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    tapButton(dialog, DataSettingsDialog::TAG_CHANGE_CONSENT);
    // Still inside the shrink, so the scene must not change yet. The next 0.1 s passes its end,
    // and the navigator is called then.
    app.advance(0.15f);
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_EQ(runningSceneName(), "host");
    app.advance(0.1f);
    EXPECT_EQ(navigator.calls(), (Calls{{"showTerms", {"true", "replace"}}}));
    // The navigator has already been called, and one more frame lets the engine make the requested
    // scene the running one.
    app.step();
    EXPECT_EQ(runningSceneName(), "consent");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(port.calls().empty());
}

TEST_F(DataSettingsDialogTest, WithoutAConsentPageNothingIsReplaced) {
    // Makes the navigator fail this request. The dialog must still close and leave the player on
    // the host scene.
    navigator.failing.insert("showTerms");
    DataSettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    tapButton(dialog, DataSettingsDialog::TAG_CHANGE_CONSENT);
    app.advance(0.5f);
    EXPECT_EQ(runningSceneName(), "host");
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
}

} // namespace
} // namespace overlay_test
