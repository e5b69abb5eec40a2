#include "platform/ui/MenuEntryFit.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>

namespace velloran::ui {

namespace {

// The text as the menu shows it.
QString Shown(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size()) {
            ++i;
        }
        shown += label[i];
    }
    return shown;
}

QString Escaped(const QString& text) {
    QString escaped = text;
    return escaped.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

} // namespace

QString FitMenuEntry(const QString& label, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(Shown(label)) <= width) {
        return label;
    }
    static const QRegularExpression numbering(QStringLiteral("^&[0-9]+ "));
    const QRegularExpressionMatch match = numbering.match(label);
    const QString prefix = match.hasMatch() ? match.captured(0) : QString();
    const QString rest = Shown(label.mid(prefix.size()));
    // The extension says what kind of file it is: kept whole when it is a short one.
    const qsizetype dot = rest.lastIndexOf(u'.');
    const QString extension = dot > 0 && rest.size() - dot <= 8 ? rest.mid(dot) : QString();
    const QString stem = rest.left(rest.size() - extension.size());
    const int room =
        width - metrics.horizontalAdvance(Shown(prefix)) - metrics.horizontalAdvance(extension);
    return prefix +
           Escaped(metrics.elidedText(stem, Qt::ElideMiddle, std::max(room, 0)) + extension);
}

} // namespace velloran::ui
