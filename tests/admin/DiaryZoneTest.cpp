#include "AdminFixture.h"
#include "admin/frmDiaryZone.h"
#include "storage/DiaryZone.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

class DiaryZoneDialogTest : public TAdminFixture
{
protected:
    TfrmDiaryZone Form;
};

// The administrator sees the zone kept, or that there is none, and sets it;
// a name that is no zone is refused and the dialog stays for another.
TEST_F(DiaryZoneDialogTest, ShowsTheZoneKeptAndSetsTheOneChosen)
{
    struct TCase
    {
        const char* Name;
        std::string Note;         // the categories file's note before
        QString Shown;            // in the combo when the dialog opens
        QString Kept;             // the start of the line under it
        QString Typed;
        int Result;
        QByteArray Stored;        // afterwards
        QStringList Messages;
    };
    const QString system = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    const TCase cases[] = {
        {"kept", "orbeko-zone:Europe/Berlin", "Europe/Berlin", "Kept with the database", "America/New_York",
         QDialog::Accepted, "America/New_York", {}},
        {"none kept yet", "", system, "The database keeps no time zone yet", "Asia/Tokyo", QDialog::Accepted,
         "Asia/Tokyo", {}},
        {"unknown here", "orbeko-zone:Mars/Olympus", "Mars/Olympus", "The zone kept, Mars/Olympus, is unknown",
         "Europe/Berlin", QDialog::Accepted, "Europe/Berlin", {}},
        {"no zone", "orbeko-zone:Europe/Berlin", "Europe/Berlin", "Kept with the database", "Berlin",
         QDialog::Rejected, "Europe/Berlin",
         {"Unable to set the diary's time zone: \"Berlin\" is no time zone known here (an IANA name such as "
          "\"Europe/Berlin\")"}},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Db->CategoryFile.WriteNote(c.Note));
        const std::size_t before = Messages.Shown().size();
        Dialogs.Answer([&](QDialog&) {
            EXPECT_EQ(Form.cmbZone->currentText(), c.Shown) << c.Name;
            EXPECT_TRUE(Form.lblKept->text().startsWith(c.Kept)) << c.Name << ": " << Form.lblKept->text().toStdString();
            Form.cmbZone->setCurrentText(c.Typed);
            Form.btnOk->click();
            return Form.isVisible() ? int(QDialog::Rejected) : Form.result();
        });
        EXPECT_EQ(Form.Execute(*Db), c.Result) << c.Name;
        EXPECT_EQ(TDiaryZone::Stored(*Db), c.Stored) << c.Name;
        QStringList shown;
        for (std::size_t i = before; i < Messages.Shown().size(); ++i)
            shown << Messages.Shown()[i].Text;
        EXPECT_EQ(shown, c.Messages) << c.Name;
    }
    EXPECT_GT(Form.cmbZone->count(), 100);
}

}  // namespace
