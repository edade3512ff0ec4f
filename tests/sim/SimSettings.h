#pragma once
// The named fields of a simulated device that a script may change while it serves ("set"
// and "turn" lines): a device registers its fields once, a script line names them.
#include <QMap>
#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <limits>
#include <optional>

namespace sim {

class SimSettings {
public:
    // A whole-number field (flags, counters, words) takes decimal or 0x... within its type's
    // range; a bool takes 0/1; a double a number with a point or a comma.
    template <std::integral T>
    void add(const QString& key, T* field) {
        setters_.insert(key, [field](const QString& text) {
            const auto value = WholeNumber(text);
            if (!value) return false;
            if constexpr (std::is_same_v<T, bool>) {
                if (*value != 0 && *value != 1) return false;
                *field = *value == 1;
            } else {
                if (*value < static_cast<long long>(std::numeric_limits<T>::min()) ||
                    (*value > 0 && static_cast<unsigned long long>(*value) > std::numeric_limits<T>::max()))
                    return false;
                *field = static_cast<T>(*value);
            }
            return true;
        });
    }
    void add(const QString& key, double* field);
    // Any other kind of field: a setter that says whether it took the text.
    void add(const QString& key, std::function<bool(const QString&)> setter);

    // Sets one field; an unknown key or a value the field cannot hold is refused with why.
    bool set(const QString& key, const QString& value, QString* error);
    QStringList keys() const { return setters_.keys(); }

private:
    static std::optional<long long> WholeNumber(const QString& text);
    QMap<QString, std::function<bool(const QString&)>> setters_;
};

}  // namespace sim
