#pragma once
// One row of the question bank as it travels to and from other systems: the
// question, its one correct answer and its four wrong ones.
#include <QString>
#include <array>

struct BankQuestion {
    int code = 0;  // 0 for a question not stored yet
    QString text;
    QString correct;
    std::array<QString, 4> wrong;

    friend bool operator==(const BankQuestion&, const BankQuestion&) = default;
};

// What a bank column holds at most.
constexpr int kBankTextSize = 255;
