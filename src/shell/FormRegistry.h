#pragma once
#include <QHash>
#include <QString>

// The windows that are loaded, by name, so that logic can ask whether one is (the cycle
// refreshes the site display only while it is loaded). Windows register themselves when
// they are created and unregister when they are destroyed.
class FormRegistry {
public:
    void Loaded(const QString& formName) { ++count_[formName]; }
    void Unloaded(const QString& formName) {
        auto it = count_.find(formName);
        if (it != count_.end() && --it.value() <= 0) count_.erase(it);
    }
    // Exact, case-sensitive name.
    bool IsFormLoaded(const QString& formName) const { return count_.contains(formName); }

private:
    QHash<QString, int> count_;
};
