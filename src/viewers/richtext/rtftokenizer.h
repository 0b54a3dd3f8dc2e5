#pragma once

#include "rtftoken.h"

#include <QByteArrayView>

// Splits RTF into tokens without ever allocating: tokens view the input.
class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView input) : m_input(input) {}

    RtfToken next();
    bool atEnd() const { return m_pos >= m_input.size(); }

private:
    RtfToken readToken();
    RtfToken readControl();
    RtfToken readText();

    QByteArrayView m_input;
    qsizetype m_pos = 0;
};
