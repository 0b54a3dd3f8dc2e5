#include "widgets/wildcardmasks.h"

WildcardMasks::WildcardMasks(const QString& masks) {
    for (const QString& part : masks.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // "*.*" means every file to users of the filter tables, names without a dot included.
        if (pattern == u"*" || pattern == u"*.*") {
            m_patterns.clear();
            return;
        }
        m_patterns.append(
            QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                               QRegularExpression::CaseInsensitiveOption));
    }
}

bool WildcardMasks::matches(const QString& name) const {
    if (m_patterns.isEmpty())
        return true;
    for (const QRegularExpression& pattern : m_patterns) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}
