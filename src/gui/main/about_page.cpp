/*
 * Builds the About page: a fixed-size framed panel holding a painted banner, a version label,
 * bound captions and a scrolling credits box, kept centred on the page by its anchoring. The
 * captions and credit lines are bound to the text table, so each language change refills them. The
 * version label's colour is set apart by ColourVersionLabel, which the main window calls on its
 * first show.
 */
#include "gui/main/about_page.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/config/text_keys.h"
#include "gui/shell/scrolling_credits.h"

namespace atalaya {
namespace {

constexpr QSize kPanelSize(560, 440);

// The banner: a watchtower's beam over the program's name, drawn rather than shipped.
QPixmap Banner() {
  // The gradient below fills the whole pixmap, so its uninitialised contents never show.
  QPixmap banner(520, 90);
  QPainter painter(&banner);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, banner.height());
  sky.setColorAt(0, QColor(20, 32, 64));
  sky.setColorAt(1, QColor(60, 90, 150));
  painter.fillRect(banner.rect(), sky);
  // A translucent beam (alpha 90) runs from the tower's top out to the right edge, drawn before
  // the tower so the tower covers its tip.
  painter.setBrush(QColor(255, 230, 150, 90));
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(QPolygon({QPoint(70, 30), QPoint(520, 0), QPoint(520, 70)}));
  painter.setBrush(QColor(230, 230, 230));
  // The tower narrows from its base to its top; the small rectangle above it sits on that top.
  painter.drawPolygon(QPolygon({QPoint(58, 90), QPoint(64, 32), QPoint(76, 32), QPoint(82, 90)}));
  painter.drawRect(60, 22, 20, 10);
  // If this font family is not installed, Qt substitutes another.
  QFont title("DejaVu Sans", 30, QFont::Bold);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(110, 0, 400, 90), Qt::AlignVCenter | Qt::AlignLeft, "ATALAYA");
  return banner;
}

// The team line is reused under three headings; each empty string leaves a blank line between
// sections.
QStringList CreditLines(const TextTable& texts) {
  const QString team = ToQt(texts.Text(ExtraText::kCreditsTeam));
  return {"Atalaya",
          "",
          ToQt(texts.Text(ExtraText::kCreditsDesign)),
          team,
          "",
          ToQt(texts.Text(ExtraText::kCreditsVirtualDecoder)),
          team,
          "",
          ToQt(texts.Text(ExtraText::kCreditsTranslation)),
          team,
          "",
          ToQt(texts.Text(ExtraText::kCreditsTesting)),
          ToQt(texts.Text(ExtraText::kCreditsTesters)),
          "",
          ToQt(texts.Text(ExtraText::kCreditsThanks)),
          ToQt(texts.Text(ExtraText::kCreditsThanksEnd))};
}

}  // namespace

AboutPage::AboutPage(PageContext& context, QWidget* parent) : AnchoredPage(parent) {
  panel_ = new QFrame(this);
  panel_->setObjectName("AboutPanel");
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->resize(kPanelSize);

  auto* banner = new QLabel(panel_);
  banner->setPixmap(Banner());
  banner->setAlignment(Qt::AlignCenter);

  version_ = new QLabel("v4.0 ", panel_);
  version_->setObjectName("VersionLabel");
  QFont large = version_->font();
  large.setPointSize(20);
  large.setBold(true);
  large.setItalic(true);
  version_->setFont(large);
  version_->setAlignment(Qt::AlignCenter);

  auto* heading = new QLabel(panel_);
  heading->setWordWrap(true);
  heading->setAlignment(Qt::AlignCenter);
  context.bindings.Caption(heading, text_key::kCreditsHeading);

  credits_ = new ScrollingCredits(panel_);
  credits_->setObjectName("Credits");
  // The binding refills the credits each time texts are applied, including the first time.
  context.bindings.Add(
      [credits = credits_](const TextTable& texts) { credits->SetLines(CreditLines(texts)); });
  credits_->setMinimumHeight(150);

  auto* invitation = new QLabel(panel_);
  invitation->setWordWrap(true);
  invitation->setAlignment(Qt::AlignCenter);
  context.bindings.Caption(invitation, text_key::kForumInvitation);

  auto* last_line = new QLabel(panel_);
  last_line->setWordWrap(true);
  last_line->setAlignment(Qt::AlignCenter);
  context.bindings.Caption(last_line, text_key::kAboutLastLine);

  auto* layout = new QVBoxLayout(panel_);
  layout->addWidget(banner);
  layout->addWidget(version_);
  layout->addWidget(heading);
  // Stretch 1 gives the credits all the panel's spare height.
  layout->addWidget(credits_, 1);
  layout->addWidget(invitation);
  layout->addWidget(last_line);

  SetAnchoring([this](const QSize& page) {
    // Integer division centres the panel; on a page smaller than the panel the offsets go negative
    // and it is cut on both sides.
    panel_->move((page.width() - panel_->width()) / 2, (page.height() - panel_->height()) / 2);
  });
}

void AboutPage::ColourVersionLabel() {
  QPalette palette = version_->palette();
  // Only the text colour changes; the font set in the constructor is kept.
  palette.setColor(QPalette::WindowText, QColor(153, 51, 51));
  version_->setPalette(palette);
}

}  // namespace atalaya
