#pragma once
// A provider's model-list reply turned into the ids the model pickers offer: chat
// models only, in the provider's order, recommended models first, no duplicates.
// Pure; any thread.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

namespace corvane {

// Never fails: a body that is not JSON gives the empty list.
QStringList parseModelList(const QByteArray& body, CorvaneProvider provider);

// Newer Gemini generations first, alphabetical within one generation.
bool geminiModelOrder(const QString& a, const QString& b);
// The entry with the larger "created" number first (missing counts as 0).
bool newerCreatedFirst(const QJsonObject& a, const QJsonObject& b);
bool isMistralChatModel(const QJsonObject& entry);
// Ids of models that are not for chat (speech, images, embeddings, moderation, ...).
bool isNonChatModel(const QString& id);

}  // namespace corvane
