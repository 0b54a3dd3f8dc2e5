#include "rtffields.h"

#include <QStringList>

namespace RtfFields {

QString hyperlinkTarget(const QString& instruction) {
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QStringList arguments;
    for (qsizetype i = 9; i < text.size();) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text[i] == u'"') {
            qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0)
                end = text.size();
            arguments.append(text.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            arguments.append(text.mid(i, end - i));
            i = end;
        }
    }
    QString target;
    QString fragment;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("\\l") && i + 1 < arguments.size())
            fragment = arguments[++i];
        else if (argument == QLatin1String("\\o") || argument == QLatin1String("\\t"))
            ++i;
        else if (!argument.startsWith(u'\\') && target.isEmpty())
            target = argument;
    }
    if (!fragment.isEmpty())
        target += u'#' + fragment;
    return target;
}

} // namespace RtfFields
