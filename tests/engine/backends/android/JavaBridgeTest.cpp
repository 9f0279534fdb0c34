// Tests of the bridge-independent pieces: the signature check and the recording bridge.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/JavaBridge.h"
#include "engine/testing/RecordingJavaBridge.h"

namespace knead {
namespace {

using Kind = JavaBridge::ReturnKind;

// Tests the argument check that guards JNI calls, then the scripted bridge used in place of a JVM.
// CheckCall and CheckField compare a receiver, a name, a signature and the arguments, and throw
// std::invalid_argument on a mismatch. RecordingJavaBridge answers from results scripted by class,
// member and signature, logs each use in order, counts live references and notes wrong releases. A
// test scripts the class Thing in SetUp, calls through the bridge, and then reads the log, the
// counts and the misuse list. kSomeone only has to be a non-null receiver.
const JavaRef kSomeone{42};
const std::int64_t kLongs[] = {1, 2};
const std::int32_t kInts[] = {3};

// One row of the table: the arguments and the return kind a caller would use with the signature,
// and whether CheckCall lets them pass or throws std::invalid_argument.
struct SignatureCase {
    const char* signature;
    std::vector<JavaArg> args;
    Kind ret;
    bool accepted;
};

void Check(const SignatureCase& c) {
    // initializer_list cannot be built from a vector, so hand over up to three arguments.
    const auto& a = c.args;
    // The switch turns the run-time size into a braced list of that length. A row with four
    // arguments needs a branch of its own, since the default passes exactly three.
    switch (a.size()) {
        case 0:
            JavaBridge::CheckCall(kSomeone, "m", c.signature, {}, c.ret);
            break;
        case 1:
            JavaBridge::CheckCall(kSomeone, "m", c.signature, {a[0]}, c.ret);
            break;
        case 2:
            JavaBridge::CheckCall(kSomeone, "m", c.signature, {a[0], a[1]}, c.ret);
            break;
        default:
            JavaBridge::CheckCall(kSomeone, "m", c.signature, {a[0], a[1], a[2]}, c.ret);
    }
}

// Accepted rows show the looser fits: a null object passes for a class parameter, and an object
// reference passes for the array type [J. Rejected rows cover wrong kinds, too few or too many
// arguments, a return kind of another family, and signatures that do not parse, such as one with
// no closing parenthesis or with text after the return type.
TEST(JavaBridgeCheckCall, AcceptsOnlyArgumentsThatFitTheSignature) {
    const SignatureCase cases[] = {
        {"()V", {}, Kind::Void, true},
        {"()Z", {}, Kind::Boolean, true},
        {"(JI)Landroid/os/VibrationEffect;",
         {JavaArg::Long(1), JavaArg::Int(2)},
         Kind::Object,
         true},
        {"([J[II)Landroid/os/VibrationEffect;",
         {JavaArg::LongArray(kLongs), JavaArg::IntArray(kInts), JavaArg::Int(0)},
         Kind::Object,
         true},
        {"(Ljava/lang/String;)Ljava/lang/Object;",
         {JavaArg::String("vibrator")},
         Kind::Object,
         true},
        {"(Landroid/os/VibrationEffect;)V", {JavaArg::Object({})}, Kind::Void, true},
        {"([J)[J", {JavaArg::Object({7})}, Kind::Object, true},  // an array object as such
        {"(I)I", {JavaArg::Int(1)}, Kind::Int, true},
        // Mismatched kinds: JNI would read garbage or crash.
        {"(J)V", {JavaArg::Int(1)}, Kind::Void, false},
        {"(I)V", {JavaArg::Long(1)}, Kind::Void, false},
        {"([J)V", {JavaArg::IntArray(kInts)}, Kind::Void, false},
        {"(Landroid/os/VibrationEffect;)V", {JavaArg::String("x")}, Kind::Void, false},
        {"(Ljava/lang/String;)V", {JavaArg::Long(1)}, Kind::Void, false},
        {"(Z)V", {JavaArg::Int(1)}, Kind::Void, false},
        // Counts.
        {"(JI)V", {JavaArg::Long(1)}, Kind::Void, false},
        {"()V", {JavaArg::Int(1)}, Kind::Void, false},
        // Return families.
        {"()Z", {}, Kind::Void, false},
        {"()V", {}, Kind::Object, false},
        {"()I", {}, Kind::Boolean, false},
        {"()Ljava/lang/Object;", {}, Kind::Int, false},
        // Malformed.
        {"", {}, Kind::Void, false},
        {"V", {}, Kind::Void, false},
        {"(J", {JavaArg::Long(1)}, Kind::Void, false},
        {"(Ljava/lang/String)V", {JavaArg::String("x")}, Kind::Void, false},
        {"(L;)V", {JavaArg::Object({})}, Kind::Void, false},
        {"()VV", {}, Kind::Void, false},
        {"(Q)V", {JavaArg::Int(1)}, Kind::Void, false},
    };
    for (const SignatureCase& c : cases) {
        // The expectations below are shared by the whole table, so the signature in the trace
        // tells which row failed.
        SCOPED_TRACE(c.signature);
        if (c.accepted) {
            EXPECT_NO_THROW(Check(c));
        } else {
            EXPECT_THROW(Check(c), std::invalid_argument);
        }
    }
}

TEST(JavaBridgeCheckCall, RefusesNullReceiversAndNonObjectFields) {
    EXPECT_THROW(JavaBridge::CheckCall({}, "m", "()V", {}, Kind::Void), std::invalid_argument);
    // An empty method name is refused as well as a null receiver.
    EXPECT_THROW(JavaBridge::CheckCall(kSomeone, "", "()V", {}, Kind::Void), std::invalid_argument);
    EXPECT_NO_THROW(JavaBridge::CheckField(kSomeone, "currentActivity", "Landroid/app/Activity;"));
    EXPECT_NO_THROW(JavaBridge::CheckField(kSomeone, "timings", "[J"));
    // CheckField takes object and array types only; an int field is read through
    // GetStaticIntField, which has no signature argument.
    EXPECT_THROW(JavaBridge::CheckField(kSomeone, "SDK_INT", "I"), std::invalid_argument);
    EXPECT_THROW(JavaBridge::CheckField({}, "currentActivity", "Landroid/app/Activity;"),
                 std::invalid_argument);
}

TEST(JavaException, CarriesTheJavaClassAndMessage) {
    JavaException withMessage("java.lang.IllegalStateException", "no service");
    EXPECT_EQ(withMessage.ClassName(), "java.lang.IllegalStateException");
    EXPECT_EQ(withMessage.Message(), "no service");
    EXPECT_STREQ(withMessage.what(), "java.lang.IllegalStateException: no service");
    // With an empty message the class name stands alone, without the ": " separator.
    EXPECT_STREQ(JavaException("java.lang.Error", "").what(), "java.lang.Error");
}

// Scripts one class, org/example/Thing, with an instance, a null field, an int field and two
// methods. GoogleTest builds a new fixture for each test, so logs, counts and scripted throws
// start afresh.
class RecordingJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        java.AddObject("thing", "org/example/Thing");
        java.SetStaticObject("org/example/Thing", "INSTANCE", "thing");
        // An empty object name scripts a null field: reading it succeeds and gives a false
        // JavaRef.
        java.SetStaticObject("org/example/Thing", "NOBODY", "");
        java.SetStaticInt("org/example/Thing", "COUNT", 7);
        // The signature is part of the key, so make with (I) instead of (J) finds no result.
        // NewObject yields a separate Part for each call.
        java.SetResult("org/example/Thing", "make", "(J)Lorg/example/Part;",
                       RecordingJavaBridge::Result::NewObject("org/example/Part"));
        java.SetResult("org/example/Thing", "ready", "()Z",
                       RecordingJavaBridge::Result::Boolean(true));
    }

    RecordingJavaBridge java;
};

TEST_F(RecordingJavaBridgeTest, AnswersFromTheScriptAndRecordsEachUse) {
    JavaRef cls = java.FindClass("org/example/Thing");
    EXPECT_EQ(java.GetStaticIntField(cls, "COUNT"), 7);
    JavaRef thing = java.GetStaticObjectField(cls, "INSTANCE", "Lorg/example/Thing;");
    EXPECT_FALSE(java.GetStaticObjectField(cls, "NOBODY", "Lorg/example/Thing;"));
    EXPECT_TRUE(java.CallBooleanMethod(thing, "ready", "()Z", {}));  // answered by its class
    JavaRef first =
        java.CallStaticObjectMethod(cls, "make", "(J)Lorg/example/Part;", {JavaArg::Long(5)});
    // The second Part is a different object from the first; the log tells them apart by number,
    // hence Part#2 in the expected text of use.
    JavaRef second =
        java.CallStaticObjectMethod(cls, "make", "(J)Lorg/example/Part;", {JavaArg::Long(6)});
    const std::int64_t longs[] = {0, 33};
    java.CallVoidMethod(
        thing, "use", "(Lorg/example/Part;[JLjava/lang/String;)V",
        {JavaArg::Object(second), JavaArg::LongArray(longs), JavaArg::String("hi")});

    std::vector<std::string> texts;
    // Text gives the member name and its arguments, with arrays in brackets and strings in quotes;
    // the signature and the receiver are read from the call record instead.
    for (const auto& call : java.Calls()) texts.push_back(call.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"FindClass(org/example/Thing)", "COUNT()",
                                               "INSTANCE()", "NOBODY()", "ready()", "make(5)",
                                               "make(6)", "use(Part#2, [0, 33], \"hi\")"}));
    EXPECT_EQ(java.CallsTo("use").at(0).signature, "(Lorg/example/Part;[JLjava/lang/String;)V");
    EXPECT_EQ(java.CallsTo("use").at(0).receiver, "thing");

    // The four are cls, thing, first and second. The null from NOBODY adds nothing to the count.
    EXPECT_EQ(java.LiveLocalRefs(), 4);
    for (JavaRef r : {cls, thing, first, second}) java.DeleteLocalRef(r);
    EXPECT_EQ(java.LiveLocalRefs(), 0);
    EXPECT_TRUE(java.Misuse().empty());
}

TEST_F(RecordingJavaBridgeTest, UnknownMembersFailLikeJava) {
    try {
        java.FindClass("org/example/Missing");
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.ClassName(), "java.lang.NoClassDefFoundError");
    }
    // The guard releases the class reference at the end of the test, also if an expectation
    // throws.
    JavaLocalRef cls(java, java.FindClass("org/example/Thing"));
    EXPECT_THROW(java.GetStaticIntField(cls.Get(), "SIZE"), JavaException);
    EXPECT_THROW(java.CallStaticIntMethod(cls.Get(), "size", "()I", {}), JavaException);
    // A result scripted for another signature does not answer.
    EXPECT_THROW(
        java.CallStaticObjectMethod(cls.Get(), "make", "(I)Lorg/example/Part;", {JavaArg::Int(5)}),
        JavaException);
    // A void method needs no script, as there is no result to supply; the unscripted int method
    // above throws instead.
    EXPECT_NO_THROW(java.CallStaticVoidMethod(cls.Get(), "anything", "()V", {}));
    // Using a class as an instance is an error in the native caller, not one Java would raise, so
    // it is a std::logic_error and not a JavaException.
    EXPECT_THROW(java.CallVoidMethod(cls.Get(), "anything", "()V", {}), std::logic_error)
        << "an instance call on a class";
}

TEST_F(RecordingJavaBridgeTest, ScriptedThrowsRunOutAfterTheirCount) {
    java.ThrowOn("org/example/Thing", "COUNT", JavaException("java.lang.Error", "once"), 1);
    // An empty member name makes the lookup of the class itself throw. The two failing lookups
    // leave the throw scripted for COUNT unused until that field is read.
    java.ThrowOn("org/example/Thing", "", JavaException("java.lang.Error", "lookup"), 2);
    EXPECT_THROW(java.FindClass("org/example/Thing"), JavaException);
    EXPECT_THROW(java.FindClass("org/example/Thing"), JavaException);
    JavaLocalRef cls(java, java.FindClass("org/example/Thing"));
    EXPECT_THROW(java.GetStaticIntField(cls.Get(), "COUNT"), JavaException);
    EXPECT_EQ(java.GetStaticIntField(cls.Get(), "COUNT"), 7);
    // Three FindClass calls and two reads of COUNT make five.
    EXPECT_EQ(java.Calls().size(), 5u) << "failed uses are recorded too";
}

TEST_F(RecordingJavaBridgeTest, CountsGlobalsAndNotesMisuse) {
    JavaRef local = java.FindClass("org/example/Thing");
    JavaRef global = java.NewGlobalRef(local);
    EXPECT_EQ(java.LiveGlobalRefs(), 1);
    java.DeleteLocalRef(local);
    EXPECT_EQ(java.GetStaticIntField(global, "COUNT"), 7) << "the global outlives the local";
    EXPECT_TRUE(java.Misuse().empty());

    // Releasing a reference twice, or a global one as if it were local, is noted without throwing
    // and leaves the counts alone. The global is still live after the second line, so its first
    // DeleteGlobalRef below adds no note.
    java.DeleteLocalRef(local);
    java.DeleteLocalRef(global);
    // Using a released reference both throws and adds a note, unlike releasing it again.
    EXPECT_THROW(java.GetStaticIntField(local, "COUNT"), std::logic_error);
    java.DeleteGlobalRef(global);
    java.DeleteGlobalRef(global);
    EXPECT_EQ(java.LiveLocalRefs(), 0);
    EXPECT_EQ(java.LiveGlobalRefs(), 0);
    // Notes keep the order of the wrong uses; the valid DeleteGlobalRef between them leaves none.
    EXPECT_EQ(java.Misuse(),
              (std::vector<std::string>{"DeleteLocalRef of a released reference",
                                        "DeleteLocalRef of a global reference",
                                        "GetStaticIntField with a released reference",
                                        "DeleteGlobalRef of a released reference"}));
}

TEST_F(RecordingJavaBridgeTest, LocalRefGuardReleasesOnUnwinding) {
    try {
        JavaLocalRef cls(java, java.FindClass("org/example/Thing"));
        // The move hands over ownership and empties cls, so the two destructors release the
        // reference once between them.
        JavaLocalRef moved = std::move(cls);
        EXPECT_FALSE(cls);
        EXPECT_EQ(java.LiveLocalRefs(), 1);
        // SIZE is not scripted, so this throws and unwinds through both guards.
        java.GetStaticIntField(moved.Get(), "SIZE");
    } catch (const JavaException&) {
    }
    EXPECT_EQ(java.LiveLocalRefs(), 0);
    EXPECT_TRUE(java.Misuse().empty());
}

}  // namespace
}  // namespace knead
