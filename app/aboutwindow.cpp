#include "app/aboutwindow.h"

#include "app/languagetable.h"
#include "app/mainform.h"
#include "app/toolactions.h"
#include "app/version.h"
#include "util/inetutils.h"

#include "ui_frmabout.h"

#include <QPushButton>

namespace {

const char* const DonationPage = "https://cuewright.org/donate";

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::frmAbout)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->lblCUDR->setText(QStringLiteral("%1\n(%2 %3)").arg(QLatin1String(ProductName), VersionText(ProgramVersion), KN_VerSTR(ProgramVersion)));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDonate, &QPushButton::clicked, this, [] { OpenURL(QLatin1String(DonationPage)); });
}

TfrmAbout::~TfrmAbout()
{
    delete ui;
}

void actAboutExecute(TfrmMain& form)
{
    OpenToolDialog(OpenInstance<TfrmAbout>(), TLanguageLoader::About, -1, [&form] { return new TfrmAbout(&form); });
}
