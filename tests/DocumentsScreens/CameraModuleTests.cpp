// The camera module, opened as the application opens it: it loads, and the camera it makes
// follows the machine's video inputs (none on a build machine, one or more elsewhere).
#include "System/DocumentCamera/CameraEngine.h"
#include "System/DocumentCamera/DocumentCamera.h"

#include <QObject>
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(CameraModuleTests, OpensAndMakesACameraOnlyForAnInput) {
    const ts::camera_engine::Engine* engine = ts::camera_engine::engine();
    ASSERT_NE(engine, nullptr);
    // Qt Multimedia came with the module, not with the program.
    EXPECT_NE(dlopen("libQt6Multimedia.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
    QObject owner;
    const QObject* camera = engine->createCamera(&owner, {});
    EXPECT_EQ(camera != nullptr, engine->hasVideoInput());
    ts::DocumentCamera::setBackendFactory({});
    EXPECT_EQ(ts::DocumentCamera::isSupported(), engine->hasVideoInput());
}
