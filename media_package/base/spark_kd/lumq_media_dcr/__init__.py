"""The KD media rooms' analytics on Spark. Importing the package imports every module; a name
that two modules define is the later module's."""
from .ingest import *  # noqa: F401,F403
from .error import *  # noqa: F401,F403
from .activation import *  # noqa: F401,F403
from .score_users import *  # noqa: F401,F403
from .insights import *  # noqa: F401,F403
from .relevant_users import *  # noqa: F401,F403
from .overlap import *  # noqa: F401,F403
from .model_quality import *  # noqa: F401,F403
from .logger import *  # noqa: F401,F403
from .config import *  # noqa: F401,F403
from .audience import *  # noqa: F401,F403
from .segmentation import *  # noqa: F401,F403
from .estimate_audience_size import *  # noqa: F401,F403
from .data_attributes import *  # noqa: F401,F403
from .lookalike_audience_statistics import *  # noqa: F401,F403
from .versions import *  # noqa: F401,F403
from .rounding import *  # noqa: F401,F403
from . import insights_pandas, timing, data_lab, utils  # noqa: F401
from .spark import *  # noqa: F401,F403
