// The one judgement of a typed frequency that both editors use: every form
// of reply they have been seen to get, with the exact value stored.
#include "formats/core/frequency_reply.h"

#include <gtest/gtest.h>

namespace rfretune {
namespace {

TEST(FrequencyReplyTest, BandZeroAndRasterInThisOrder) {
  using V = FrequencyVerdict;
  const struct {
    const char* reply;
    FrequencyVerdict verdict;
    std::int64_t hundred_hertz;
  } cases[] = {
      {"", V::kBack, 0},
      {"0", V::kBack, 0},
      {"abc", V::kBack, 0},
      {"-0.0", V::kBack, 0},
      {"0.000", V::kBack, 0},
      {"901.9875", V::kOutOfRange, 0},
      {"928.0125", V::kOutOfRange, 0},
      {"935.1250", V::kOutOfRange, 0},
      {"1000", V::kOutOfRange, 0},
      {"-902", V::kOutOfRange, 0},
      {"1e3", V::kOutOfRange, 0},
      {"inf", V::kOutOfRange, 0},
      {"&H386", V::kOffRaster, 0},  // worth 902, but not a plain decimal
      {"1e9", V::kOutOfRange, 0},
      {"902", V::kAccepted, 9020000},
      {"928", V::kAccepted, 9280000},
      {"902.0125", V::kAccepted, 9020125},
      {"927.9875", V::kAccepted, 9279875},
      {"927.125", V::kAccepted, 9271250},
      {"902.5", V::kAccepted, 9025000},
      {"920.1", V::kAccepted, 9201000},
      {"920.1 ", V::kAccepted, 9201000},
      {"920.1\t", V::kAccepted, 9201000},
      {"   927.9875", V::kAccepted, 9279875},
      {"915.0125 ", V::kAccepted, 9150125},
      {"902.01250", V::kAccepted, 9020125},
      {"902.12500", V::kAccepted, 9021250},  // by the position of its digits: 902.2500
      {"920.01250000", V::kAccepted, 9200125},
      {"0902.5", V::kAccepted, 9025000},
      {"0902.0125", V::kAccepted, 9020125},
      {"902.", V::kAccepted, 9020000},
      {"9.02e2", V::kAccepted, 9020000},  // by the position of its digits: 900.2000
      {"9.020125E2", V::kAccepted, 9020125},
      {"9.02d2", V::kAccepted, 9020000},
      {"9020125e-4", V::kAccepted, 9020125},
      {"9.1E2", V::kAccepted, 9100000},
      {"902.0125d0", V::kAccepted, 9020125},
      // Half a step: stored as 902.0000 if it were rounded, so refused.
      {"902.00625", V::kOffRaster, 0},
      {"902.01", V::kOffRaster, 0},
      {"902.013", V::kOffRaster, 0},
      {"902.12", V::kOffRaster, 0},
      {"902.0126", V::kOffRaster, 0},
      {"902.5abc", V::kOffRaster, 0},
      {"+902.5", V::kOffRaster, 0},
      {"902.5.0", V::kOffRaster, 0},
      {"902.0125.5", V::kOffRaster, 0},
      {"nan", V::kOffRaster, 0},
      {"927.99999999", V::kOffRaster, 0},
  };
  for (const auto& c : cases) {
    const FrequencyReply judged = JudgeFrequencyReply(c.reply);
    EXPECT_EQ(judged.verdict, c.verdict) << c.reply;
    EXPECT_EQ(judged.hundred_hertz, c.hundred_hertz) << c.reply;
  }
}

}  // namespace
}  // namespace rfretune
