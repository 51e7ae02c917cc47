#pragma once
// How many questions the base's self-paced quiz mode can count (one byte), and the notice
// for a test beyond it, shared by the quiz command and the settings window that refuses it.
#include <QString>

#include <optional>
#include <utility>

namespace quizlimits {

constexpr int kMaxQuizQuestions = 255;

// The notice's head and explanation for a test of that many questions, or none.
std::optional<std::pair<QString, QString>> questionCountNotice(int questions);

} // namespace quizlimits
