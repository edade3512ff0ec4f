#pragma once
#include <QString>

class Station;

// The password window's logic: a user's new password, typed twice and never shown. The
// change counts for the next login at once; it reaches PASSWORD.CFG only when the user
// window saves.
class PasswordChange {
public:
    PasswordChange(Station& station, const QString& userName)
        : station_(station), userName_(userName) {}

    // "&Ok": puts the new password into the first slot with the user's name. False, after
    // a warning, when the two texts differ or are empty; the old
    // password then stays and the window stays open.
    bool Apply(const QString& typed, const QString& repeated);

    static constexpr int MaxLength = 15;
    static const char* const Mismatch;
    static const char* const Empty;

private:
    bool Refuse(const char* text);
    Station& station_;
    QString userName_;
};
