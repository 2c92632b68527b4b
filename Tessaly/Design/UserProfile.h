#pragma once
// The user's one profile (name, contact details, professional headline and summary,
// skills, industries, experience, education and career stage) and the store that keeps
// it in the protected store under "tessaly_user_profile", saved on every change.
#include "System/Foundation/Json.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SecureStore;

enum class EducationLevel { highSchool, associate, bachelors, masters, doctorate, professional, other };
enum class CareerStage { student, recentGrad, earlyCareer, midCareer, senior, executive, careerChanger, freelancer };

template <>
struct ts::EnumTable<EducationLevel> {
    using E = EducationLevel;
    static constexpr std::array cases{
        EnumCase<E>{E::highSchool, "High School", "High School"},
        EnumCase<E>{E::associate, "Associate Degree", "Associate Degree"},
        EnumCase<E>{E::bachelors, "Bachelor's Degree", "Bachelor's Degree"},
        EnumCase<E>{E::masters, "Master's Degree", "Master's Degree"},
        EnumCase<E>{E::doctorate, "Doctorate / PhD", "Doctorate / PhD"},
        EnumCase<E>{E::professional, "Professional Degree", "Professional Degree"},
        EnumCase<E>{E::other, "Other", "Other"},
    };
};

template <>
struct ts::EnumTable<CareerStage> {
    using E = CareerStage;
    static constexpr std::array cases{
        EnumCase<E>{E::student, "Student", "Student"},
        EnumCase<E>{E::recentGrad, "Recent Graduate", "Recent Graduate"},
        EnumCase<E>{E::earlyCareer, "Early Career (0-3 yrs)", "Early Career (0-3 yrs)"},
        EnumCase<E>{E::midCareer, "Mid Career (3-10 yrs)", "Mid Career (3-10 yrs)"},
        EnumCase<E>{E::senior, "Senior (10+ yrs)", "Senior (10+ yrs)"},
        EnumCase<E>{E::executive, "Executive / Leadership", "Executive / Leadership"},
        EnumCase<E>{E::careerChanger, "Career Changer", "Career Changer"},
        EnumCase<E>{E::freelancer, "Freelancer / Consultant", "Freelancer / Consultant"},
    };
};

struct UserProfile {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString location;
    QString linkedIn;
    QString website;
    QString headline;
    QString summary;
    QStringList skills;
    QStringList industries;
    int yearsOfExperience = 0;
    EducationLevel educationLevel = EducationLevel::bachelors;
    CareerStage careerStage = CareerStage::earlyCareer;

    bool operator==(const UserProfile&) const = default;

    // The first character of each name, upper-cased; a missing name gives nothing.
    QString initials() const;
};
// Every key is required when read: a missing key makes the whole value unreadable.
TS_JSON_FIELDS(UserProfile, firstName, lastName, email, phone, location, linkedIn, website, headline, summary, skills,
               industries, yearsOfExperience, educationLevel, careerStage)

class ProfileManager : public QObject {
    Q_OBJECT
public:
    inline static const QString key = QStringLiteral("tessaly_user_profile");

    static ProfileManager& shared();
    // Loads the stored profile and registers its reload closure. Stored bytes that do not
    // read as a profile are kept aside under the key followed by ".unreadable" before the
    // default profile is used, so the next change cannot lose them.
    explicit ProfileManager(SecureStore& store, QObject* parent = nullptr);

    const UserProfile& profile() const { return m_profile; }
    // Replaces the profile and saves it whole (also when nothing differs).
    void setProfile(const UserProfile& profile);
    // Changes one field through the given edit, then saves the whole profile.
    template <typename Edit>
    void update(Edit&& edit) {
        UserProfile p = m_profile;
        edit(p);
        setProfile(p);
    }

    // First name, last name and e-mail all non-empty (nothing is trimmed).
    bool isComplete() const;
    // "first last" with spaces and tabs trimmed from both ends.
    QString fullName() const;

    // Reads the stored profile again; what cannot be read leaves the profile in memory.
    void load();

Q_SIGNALS:
    void profileChanged();

private:
    void save();

    SecureStore& m_store;
    UserProfile m_profile;
};
