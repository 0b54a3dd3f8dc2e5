#pragma once

#include <QByteArrayView>

// One lexical unit of an RTF stream. Text and names point into the input, so tokens are only
// valid while the tokenizer's input lives.
struct RtfToken {
    enum class Type {
        End,
        GroupStart,
        GroupEnd,
        ControlWord,
        // A backslash and one non-letter; \'hh becomes HexByte instead.
        ControlSymbol,
        HexByte,
        // A run of plain bytes, line breaks removed.
        Text,
        // The raw bytes that follow \binN.
        Binary,
    };

    Type type = Type::End;
    // The name of a control word, the text of a run, the data of \bin.
    QByteArrayView data;
    // The parameter of a control word, the value of a HexByte, the character of a symbol.
    int param = 0;
    bool hasParam = false;
    // Where the token starts in the input.
    qsizetype offset = 0;
};
