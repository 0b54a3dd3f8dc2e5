#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// File-name masks such as "*.txt; *.log": ';'-separated wildcard patterns, matched without
// regard to case as the filter tables were written for a case-insensitive file system.
class WildcardMasks {
public:
    WildcardMasks() = default;
    explicit WildcardMasks(const QString& masks);

    // True when no pattern was given: every name passes.
    bool isEmpty() const { return m_patterns.isEmpty(); }
    bool matches(const QString& name) const;

private:
    QList<QRegularExpression> m_patterns;
};
