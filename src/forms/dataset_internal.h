// What the dataset's files share: names compared in upper case, and the telling of the observers.
#pragma once

#include "app/paths.h"
#include "forms/dataset.h"

#include <algorithm>
#include <string>

namespace forms {

namespace dataset_detail {

inline std::string upper(const std::string& s) {
    return app::toUpper(s);
}

} // namespace dataset_detail

template <class F> void Dataset::notify(F f) {
    const auto copy = observers_;
    for (DatasetObserver* o : copy)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) f(*o);
}

} // namespace forms
