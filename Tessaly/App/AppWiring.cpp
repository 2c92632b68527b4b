#include "Tessaly/App/AppWiring.h"

#include "Tessaly/App/AppHooks.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

void wireAppHooks(AppHooks& hooks) {
    hooks.set(step::registerPrivateNotificationCategory, [] { registerPrivateNotificationCategory(); });
}
