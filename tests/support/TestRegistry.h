#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Every test program has the same shape: its test classes register themselves with
// TINTARO_REGISTER_TEST and the common main (tests/support/TestMain.cpp) runs them in turn under
// the application object that tintaro_test's APPLICATION names.
namespace testregistry {

using Factory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<Factory>& factories()
{
    static std::vector<Factory> list;
    return list;
}

template <typename T>
struct Register {
    Register() { factories().push_back([] { return std::make_unique<T>(); }); }
};

} // namespace testregistry

#define TINTARO_REGISTER_TEST(Class) static const testregistry::Register<Class> registered##Class
