// The statement importer on arbitrary bytes, decoded as a file is (UTF-16 after a byte
// order mark, UTF-8, Windows-1252): it returns transactions with finite amounts and valid
// dates, or throws its own error.
#include "Tessaly/Organizer/RecurringCharge.h"
#include "Tessaly/Organizer/StatementImporter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QString> text =
        StatementImporter::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!text) return 0;
    try {
        const auto transactions = StatementImporter::parse(*text).transactions;
        if (transactions.isEmpty()) std::abort();
        for (const auto& transaction : transactions)
            if (!std::isfinite(transaction.amount) || !transaction.date.isValid()) std::abort();
        for (const auto& charge : RecurringCharge::detect(transactions, {}))
            if (charge.merchant.isEmpty() || !std::isfinite(charge.annualCost) || charge.occurrences < 2) std::abort();
    } catch (const StatementImporter::ImportError&) {}
    return 0;
}
