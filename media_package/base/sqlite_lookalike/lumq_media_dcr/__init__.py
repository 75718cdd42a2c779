from .db import *  # noqa: F401,F403
from .error import MediaDcrError  # noqa: F401
from .ingest import *  # noqa: F401,F403
from .insights import compute_data_insights, prepare_advertiser_data, prepare_advertiser_data_for_created_audiences  # noqa: F401
from . import insights_pandas, overlap  # noqa: F401
from .overlap import compute_overlap  # noqa: F401
from .relevant_users import compute_relevant_users  # noqa: F401
from .score_users import compute_audience_sizes, create_activated_audiences, prepare_training_data, score_users  # noqa: F401
