#pragma once
// The application's one log writer. Every line is "[category] message"; it goes to
// the system journal when one is running and to stderr otherwise. Nothing is kept.
#include "System/Foundation/RawEnum.h"

#include <QString>
#include <functional>

class TSAppLogger {
public:
    enum class Category { general, ai, career, contracts, writing, secretary, performance };
    enum class Level { info, warning, error };

    static TSAppLogger& shared();

    void logError(const QString& message, Category category = Category::general);
    void logWarning(const QString& message, Category category = Category::general);
    void logInfo(const QString& message, Category category = Category::general);

    // Tests see every entry written while a sink is set (and nothing goes elsewhere).
    using Sink = std::function<void(Level, const QString& line)>;
    static void setSinkForTesting(Sink sink);

    // The journal's (syslog) priority of a level: 6 info, 4 warning, 3 error.
    static int journalPriority(Level level);

    // The identifier written with each entry (the bundle identifier setting).
    static QString subsystem();

private:
    TSAppLogger() = default;
    void write(Level level, const QString& message, Category category);
};

template <>
struct ts::EnumTable<TSAppLogger::Category> {
    using C = TSAppLogger::Category;
    static constexpr std::array cases{
        EnumCase<C>{C::general, "general"},         EnumCase<C>{C::ai, "ai"},
        EnumCase<C>{C::career, "career"},           EnumCase<C>{C::contracts, "contracts"},
        EnumCase<C>{C::writing, "writing"},         EnumCase<C>{C::secretary, "secretary"},
        EnumCase<C>{C::performance, "performance"},
    };
};
